// Helpers of the engine tests: a temporary working directory with the fixture tables, files
// in it, and runs of kalvex there.
#ifndef KALVEX_APOYO_H
#define KALVEX_APOYO_H

#include "funciones.h"

#include <gtest/gtest.h>

#include <string>

// Makes a fresh temporary directory, copies the tables bd*.txt of `tablas` (by default the
// small fixture tables) into it unless `con_tablas` is false, and makes it the working directory.
std::string directorio_de_prueba(bool con_tablas = true, const std::string& tablas = KALVEX_TABLAS);

void escribir(const std::string& nombre, const std::string& contenido);
std::string leer(const std::string& nombre); // whole file, bytes as they are
bool existe(const std::string& nombre);

struct Corrida {
    int codigo; // exit code
    std::string salida, errores;
};

// Runs kalvex in the working directory, with PASS.txt holding `pass` unless it is null.
Corrida correr_kalvex(const char* pass);

// Each test runs in its own fresh directory with the fixture tables, removed afterwards, and
// starts as a run does (no table checked yet).
class EnDirectorio : public ::testing::Test {
protected:
    void SetUp() override {
        dir = directorio_de_prueba();
        EMPEZAR_CORRIDA();
    }
    void TearDown() override;
    std::string dir;
};

// The same, with the real property tables of data/.
class ConTablasReales : public EnDirectorio {
protected:
    void SetUp() override {
        dir = directorio_de_prueba(true, KALVEX_DATOS);
        EMPEZAR_CORRIDA();
    }
};

#endif

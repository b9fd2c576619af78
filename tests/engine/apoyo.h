// Fixtures of the engine tests: each test in a temporary working directory (ficheros.h).
#ifndef KALVEX_APOYO_H
#define KALVEX_APOYO_H

#include "ficheros.h"
#include "funciones.h"

#include <gtest/gtest.h>

#include <string>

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

// Sets the globals of a run of PASS.txt "T1 25 pamb psig 73 rot m 2", as kalvex does.
void globales(float t1, float rot, float psig, float pamb = 697.3f);

#endif

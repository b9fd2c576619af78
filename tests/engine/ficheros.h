// Helpers of the engine tests and the benchmark: a temporary working directory with property
// tables, files in it, and runs of the built kalvex there.
#ifndef KALVEX_FICHEROS_H
#define KALVEX_FICHEROS_H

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

// Runs kalvex in the working directory, with PASS.txt holding `pass` unless it is null, and
// the command-line arguments `argumentos`. Leaves no file of its own in that directory.
Corrida correr_kalvex(const char* pass, const std::string& argumentos = "");

#endif

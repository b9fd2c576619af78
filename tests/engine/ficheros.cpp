/*
 * Prepares the directory a test works in and runs kalvex there through the shell, collecting its
 * exit code and both output streams. The process's current directory is the shared state:
 * directorio_de_prueba sets it, and relative file names and the child process resolve against it.
 */
#include "ficheros.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

std::string directorio_de_prueba(bool con_tablas, const std::string& tablas) {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("kalvex-prueba-" + std::to_string(rd()));
    // Clears a leftover directory in case the random number repeats an earlier one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (con_tablas) {
        for (const char* t : {"bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"}) {
            fs::copy_file(fs::path(tablas) / t, dir / t);
        }
    }
    fs::current_path(dir);
    return dir.string();
}

void escribir(const std::string& nombre, const std::string& contenido) {
    // Binary mode keeps CR LF and LF exactly as given on every platform.
    std::ofstream f(nombre, std::ios::binary);
    f << contenido;
}

std::string leer(const std::string& nombre) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool existe(const std::string& nombre) {
    return fs::exists(nombre);
}

Corrida correr_kalvex(const char* pass, const std::string& argumentos) {
    if (pass != nullptr) {
        escribir("PASS.txt", pass);
    }
    // The output and errors beside the working directory, not in it: the run may be in one
    // where no file can be made.
    const std::string base = fs::current_path().string();
    const std::string salida = base + ".salida", errores = base + ".errores";
    std::string orden = std::string("\"") + KALVEX_PROGRAMA + "\" " + argumentos + " > \"" +
                        salida + "\" 2> \"" + errores + "\"";
    int r = std::system(orden.c_str());
#if !defined(_WIN32)
    // On POSIX, system returns a wait status, not the exit code; an abnormal end becomes -1.
    r = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
#endif
    Corrida c = {r, leer(salida), leer(errores)};
    fs::remove(salida);
    fs::remove(errores);
    return c;
}

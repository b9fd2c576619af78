// Times whole runs of kalvex at the design point (PASS.txt "25 25 697.3 10 73 12 1 2", and the
// same with method 0), with the trace sent to the null device; counts the lookups of a run; and
// times one lookup. Then, on the real tables of data/, times runs that need the condenser's
// second attempt or have no physical answer, and counts their condenser passes in the trace.
//
//   kalvex-bench [directory with bd.txt ... bd4.txt]   (default: the engine tests' tables)
//
// The figures go to standard error: the runs made inside this process send their trace to
// standard output, which is pointed at the null device.
#include "ficheros.h"
#include "funciones.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using reloj = std::chrono::steady_clock;

#if defined(_WIN32)
const char NULO[] = "NUL";
#else
const char NULO[] = "/dev/null";
#endif

static double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static long contar(const std::string& s, size_t desde, size_t hasta, const char* marca) {
    long n = 0;
    for (size_t p = s.find(marca, desde); p < hasta; p = s.find(marca, p + 1)) {
        ++n;
    }
    return n;
}

// Runs of the condenser's attempts: exit code, median time of whole runs with the trace sent to
// the null device, and the passes of the wall, length and inner loops of each attempt, counted
// in the trace by the line each pass prints once.
static void intentos(const fs::path& datos) {
    std::string dir = directorio_de_prueba(true, datos.string());
    std::fprintf(stderr, "condenser attempts, tables: %s\n", datos.string().c_str());
    const char* pases[] = {"40 25 697.3 10 73 12 1 2", "50 25 697.3 10 73 30 1 2",
                           "20 25 697.3 10 73 30 1 2", "90 25 697.3 10 73 3 1 2",
                           "37.5 25 697.3 35 73 27 1 2"};
    for (const char* pass : pases) {
        escribir("PASS.txt", pass);
        std::string orden = std::string("\"") + KALVEX_PROGRAMA + "\" > " + NULO + " 2> " + NULO;
        std::vector<double> t;
        int codigo = 0;
        for (int i = 0; i < 5; ++i) {
            auto a = reloj::now();
            codigo = std::system(orden.c_str());
            t.push_back(std::chrono::duration<double, std::milli>(reloj::now() - a).count());
        }
        std::system((std::string("\"") + KALVEX_PROGRAMA + "\" > traza.txt 2> " + NULO).c_str());
        std::string traza = leer("traza.txt");
        fs::remove("traza.txt");
        size_t otro = traza.find("otros valores de partida");
        size_t evap = std::min(traza.find("CALCULO DEL EVAPORADOR"), traza.size());
        std::fprintf(stderr, "PASS.txt \"%s\": %s, median of 5 whole runs %.0f ms\n", pass,
                     codigo == 0 ? "answered" : "no answer (exit code not 0)", mediana(t));
        size_t tramos[3] = {0, std::min(otro, evap), evap};
        for (int k = 0; k < 2 && tramos[k] < tramos[k + 1]; ++k) {
            std::fprintf(stderr, "  attempt %d: %ld wall, %ld length, %ld inner passes\n", k + 1,
                         contar(traza, tramos[k], tramos[k + 1], "Twc cal= "),
                         contar(traza, tramos[k], tramos[k + 1], "\tLsatSup="),
                         contar(traza, tramos[k], tramos[k + 1], "\t\t\tT2sup="));
        }
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

int main(int argc, char** argv) {
    fs::path tablas = fs::absolute(argc > 1 ? argv[1] : KALVEX_TABLAS);
    std::string dir = directorio_de_prueba(true, tablas.string());
    std::fprintf(stderr, "tables: %s\n", tablas.string().c_str());

    const int N = 21;
    const char* pases[] = {"25 25 697.3 10 73 12 1 2", "25 25 697.3 10 73 12 0 2"};
    long llamadas[2];
    for (int m = 0; m < 2; ++m) {
        escribir("PASS.txt", pases[m]);
        std::string orden = std::string("\"") + KALVEX_PROGRAMA + "\" > " + NULO;
        std::vector<double> t;
        for (int i = 0; i < N; ++i) {
            auto a = reloj::now();
            if (std::system(orden.c_str()) != 0) {
                std::fprintf(stderr, "kalvex failed on %s\n", pases[m]);
                return 1;
            }
            t.push_back(std::chrono::duration<double, std::milli>(reloj::now() - a).count());
        }
        std::fprintf(stderr, "PASS.txt \"%s\": median of %d whole runs %.1f ms\n", pases[m], N,
                     mediana(t));
    }
    // The same runs inside this process, to count their lookups.
    if (std::freopen(NULO, "w", stdout) == nullptr) {
        return 1;
    }
    for (int m = 0; m < 2; ++m) {
        escribir("PASS.txt", pases[m]);
        KALVEX(1, argv);
        llamadas[m] = llamadas_buscar;
    }
    std::fprintf(stderr, "lookups per run: %ld (method 1), %ld (method 0)\n", llamadas[0],
                 llamadas[1]);

    // One lookup: a liquid property in the middle of bd.txt and a saturation property in the
    // middle of bd2.txt.
    const int M = 20000;
    auto a = reloj::now();
    float s = 0;
    for (int i = 0; i < M; ++i) {
        s += BUSCAR(4, 60.0f) + BUSCAR(13, 100.0f);
    }
    double us = std::chrono::duration<double, std::micro>(reloj::now() - a).count() / (2 * M);
    std::fprintf(stderr, "one lookup: %.2f us (checksum %g)\n", us, s);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    intentos(fs::absolute(KALVEX_DATOS));
    return 0;
}

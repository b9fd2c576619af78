// Times whole runs of kalvex at the design point (PASS.txt "25 25 697.3 10 73 12 1 2", and the
// same with method 0), with the trace sent to the null device; counts the lookups of a run; and
// times one lookup.
//
//   kalvex-bench [directory with bd.txt ... bd4.txt]   (default: the engine tests' tables)
//
// The figures go to standard error: the runs made inside this process send their trace to
// standard output, which is pointed at the null device.
#include "funciones.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int kalvex_main();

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

static void escribir_pass(const char* pass) {
    std::FILE* f = std::fopen("PASS.txt", "w");
    std::fputs(pass, f);
    std::fclose(f);
}

int main(int argc, char** argv) {
    fs::path tablas = fs::absolute(argc > 1 ? argv[1] : KALVEX_TABLAS);
    fs::path dir = fs::temp_directory_path() / "kalvex-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* t : {"bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"}) {
        fs::copy_file(tablas / t, dir / t);
    }
    fs::current_path(dir);
    std::fprintf(stderr, "tables: %s\n", tablas.string().c_str());

    const int N = 21;
    const char* pases[] = {"25 25 697.3 10 73 12 1 2", "25 25 697.3 10 73 12 0 2"};
    long llamadas[2];
    for (int m = 0; m < 2; ++m) {
        escribir_pass(pases[m]);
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
        escribir_pass(pases[m]);
        kalvex_main();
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
    return 0;
}

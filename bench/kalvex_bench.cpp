// Times whole runs of kalvex on the real tables of data/ (or those of a directory given):
// process start (kalvex --help), the design point with both methods, the slowest answers of
// bench/rejilla.py's grid that need the condenser's second and third attempts, and the slowest
// run of the grid without an answer; the design point and the slowest run again with --sin-traza.
// Given an earlier build with --viejo, runs it on the same inputs (with its trace, where it has no
// --sin-traza), interleaved with the new one, and prints both medians and their ratio: absolute
// times vary from run to run on a shared machine, the ratio of one run much less. Then the
// floor: kalvex-piso (piso.cpp, which reads PASS.txt and the tables and writes 26 lines) beside
// the design point with and without the trace, and their ratios. Last it counts the lookups of
// a design-point run and times one lookup, both in this process.
//
//   kalvex-bench [--viejo OLD_KALVEX] [directory with bd.txt ... bd4.txt]
//
// The figures go to standard error: the runs made inside this process send their trace to
// standard output, which is pointed at the null device.
#include "ficheros.h"
#include "funciones.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

const char DISENO[] = "25 25 697.3 10 73 12 1 2";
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

// The processor time (user and system) of the last run, in ms; 0 where it is not known.
static double cpu_ms = 0;

// Runs the program in the working directory with the option `opcion` (none when null),
// standard output and error to the null device (or the trace to `traza`); returns its exit
// code.
static int correr(const std::string& programa, const char* opcion, const char* traza = nullptr) {
#if defined(_WIN32)
    std::string orden = "\"" + programa + "\"" + (opcion ? std::string(" ") + opcion : "") + " > " +
                        (traza ? traza : NULO) + " 2> " + NULO;
    return std::system(orden.c_str());
#else
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, traza ? traza : NULO,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&acciones, 2, NULO, O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(programa.c_str()), const_cast<char*>(opcion), nullptr};
    pid_t pid;
    int codigo = -1;
    if (posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv, environ) == 0) {
        int estado;
        struct rusage uso;
        wait4(pid, &estado, 0, &uso);
        cpu_ms = (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
                 (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
        codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    posix_spawn_file_actions_destroy(&acciones);
    return codigo;
#endif
}

struct Caso {
    const char* que;
    const char* pass; // null: kalvex --help
    int veces;        // runs of each engine
    bool sin_traza;   // the new engine with --sin-traza, the old one as it is
};

struct Medida {
    double ms[2];  // median of the new engine, of the old one
    double cpu[2]; // the same of their processor time
    int codigo[2];
    bool intento2[2]; // the trace says the second attempt ran
};

// The option of engine k (0 the new one) in case c.
static const char* opcion(const Caso& c, int k) {
    return c.pass == nullptr ? "--help" : c.sin_traza && k == 0 ? "--sin-traza" : nullptr;
}

// Times the case with the new engine and, when there is one, the old one, turn about.
static Medida medir(const Caso& c, const std::string programas[2], int engines) {
    if (c.pass != nullptr) {
        escribir("PASS.txt", c.pass);
    }
    std::vector<double> t[2], cpu[2];
    Medida m = {};
    for (int i = 0; i < c.veces; ++i) {
        for (int k = 0; k < engines; ++k) {
            auto a = reloj::now();
            m.codigo[k] = correr(programas[k], opcion(c, k));
            t[k].push_back(std::chrono::duration<double, std::milli>(reloj::now() - a).count());
            cpu[k].push_back(cpu_ms);
        }
    }
    for (int k = 0; k < engines; ++k) {
        m.ms[k] = mediana(t[k]);
        m.cpu[k] = mediana(cpu[k]);
        if (c.pass != nullptr) {
            correr(programas[k], nullptr, "traza.txt");
            m.intento2[k] = leer("traza.txt").find("otros valores de partida") != std::string::npos;
            fs::remove("traza.txt");
        }
    }
    return m;
}

int main(int argc, char** argv) {
    std::string viejo;
    int a = 1;
    if (a + 1 < argc && std::strcmp(argv[a], "--viejo") == 0) {
        viejo = fs::absolute(argv[a + 1]).string();
        a += 2;
    }
    fs::path tablas = fs::absolute(a < argc ? argv[a] : KALVEX_DATOS);
    if (!viejo.empty() && !fs::exists(viejo)) {
        std::fprintf(stderr, "kalvex-bench: no such engine: %s\n", viejo.c_str());
        return 2;
    }
    const std::string programas[2] = {KALVEX_PROGRAMA, viejo};
    const int engines = viejo.empty() ? 1 : 2;
    std::string dir = directorio_de_prueba(true, tablas.string());
    std::fprintf(stderr, "tables: %s\nnew engine: %s\n", tablas.string().c_str(), KALVEX_PROGRAMA);
    if (engines == 2) {
        std::fprintf(stderr, "old engine: %s (runs interleaved with the new one)\n", viejo.c_str());
    }

    // The slow cases are the slowest of their kind on the grid of bench/rejilla.py.
    const Caso casos[] = {
        {"process start (kalvex --help)", nullptr, 101, false},
        {"design point, method 1", DISENO, 41, false},
        {"design point, method 0", "25 25 697.3 10 73 12 0 2", 41, false},
        {"slowest second-attempt answer", "37.5 25 697.3 35 73 21 1 2", 7, false},
        {"slowest third-attempt answer", "37.5 25 697.3 15 73 27 0 2", 5, false},
        {"slowest failure (no solution)", "20 25 697.3 5 73 12 1 2", 5, false},
        {"design point 1, --sin-traza", DISENO, 41, true},
        {"slowest third-attempt, --sin-traza", "37.5 25 697.3 15 73 27 0 2", 5, true},
    };
    std::fprintf(stderr, "\n%-32s %-28s %10s", "median of whole runs", "PASS.txt", "new ms");
    if (engines == 2) {
        std::fprintf(stderr, " %10s %8s", "old ms", "old/new");
    }
    std::fprintf(stderr, " %8s", "new cpu");
    if (engines == 2) {
        std::fprintf(stderr, " %8s %8s", "old cpu", "old/new");
    }
    std::fprintf(stderr, "  exit codes\n");
    for (const Caso& c : casos) {
        Medida m = medir(c, programas, engines);
        std::fprintf(stderr, "%-32s %-28s %10.2f", c.que, c.pass ? c.pass : "", m.ms[0]);
        if (engines == 2) {
            std::fprintf(stderr, " %10.2f %8.1f", m.ms[1], m.ms[1] / m.ms[0]);
        }
        std::fprintf(stderr, " %8.2f", m.cpu[0]);
        if (engines == 2) {
            std::fprintf(stderr, " %8.2f %8.1f", m.cpu[1], m.cpu[1] / m.cpu[0]);
        }
        std::fprintf(stderr, "  %d", m.codigo[0]);
        if (engines == 2) {
            std::fprintf(stderr, " / %d%s", m.codigo[1],
                         m.codigo[0] == m.codigo[1] && m.intento2[0] == m.intento2[1]
                             ? ""
                             : "  (the engines disagree)");
        }
        std::fprintf(stderr, "%s\n", m.intento2[0] ? ", second attempt" : "");
    }

    // The floor beside the design point, with and without the trace, turn about.
    escribir("PASS.txt", DISENO);
    const struct {
        std::string programa;
        const char* opcion;
    } tres[3] = {{KALVEX_PISO, nullptr}, {programas[0], nullptr}, {programas[0], "--sin-traza"}};
    std::vector<double> t[3], cpu[3];
    for (int i = 0; i < 101; ++i) {
        for (int k = 0; k < 3; ++k) {
            auto a = reloj::now();
            correr(tres[k].programa, tres[k].opcion);
            t[k].push_back(std::chrono::duration<double, std::milli>(reloj::now() - a).count());
            cpu[k].push_back(cpu_ms);
        }
    }
    // Wall time, and the processor time of the run, which a loaded machine changes less.
    for (int c = 0; c < 2; ++c) {
        const std::vector<double>* v = c == 0 ? t : cpu;
        const double piso = mediana(v[0]), con = mediana(v[1]), sin = mediana(v[2]);
        std::fprintf(stderr,
                     "%s floor (kalvex-piso: PASS.txt and the tables read, 26 lines written): "
                     "%.2f ms\n  design point, method 1: %.2f ms, %.2f times the floor; with "
                     "--sin-traza %.2f ms, %.2f times the floor\n",
                     c == 0 ? "\nwall time," : "processor time,", piso, con, con / piso, sin,
                     sin / piso);
    }

    // The design point inside this process, to count its lookups; then one lookup.
    if (std::freopen(NULO, "w", stdout) == nullptr) {
        return 1;
    }
    escribir("PASS.txt", DISENO);
    KALVEX(1, argv);
    std::fprintf(stderr, "\nlookups in a design-point run: %ld\n", llamadas_buscar);
    const int M = 200000;
    auto t0 = reloj::now();
    float s = 0;
    for (int i = 0; i < M; ++i) {
        s += BUSCAR(4, 60.0f) + BUSCAR(13, 100.0f);
    }
    double us = std::chrono::duration<double, std::micro>(reloj::now() - t0).count() / (2 * M);
    std::fprintf(stderr,
                 "one lookup (a row in the middle of bd.txt and of bd2.txt): %.3f us "
                 "(checksum %g)\n",
                 us, s);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}

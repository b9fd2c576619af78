// The entry of the engine kalvex: one run, from PASS.txt to resultados.txt.
#include "funciones.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The trace is written in large blocks: one run prints thousands of lines.
    static char salida[1 << 20];
    std::setvbuf(stdout, salida, _IOFBF, sizeof salida);
    return KALVEX(argc, argv);
}

// The entry of the engine kalvex: one run, from PASS.txt to resultados.txt.
#include "funciones.h"

int main(int argc, char** argv) {
    return KALVEX(argc, argv);
}

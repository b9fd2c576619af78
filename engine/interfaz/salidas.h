// Exit codes of kalvex, shared by the engine, the front end and the tests.
// 0 means exactly: a valid resultados.txt was written by this run.
#ifndef KALVEX_SALIDAS_H
#define KALVEX_SALIDAS_H

enum {
    SALIDA_BIEN = 0,
    SALIDA_PASS = 2,        // PASS.txt missing, unreadable, or a field not valid or out of range
    SALIDA_TABLA = 3,       // a property table cannot be opened or is not a valid table
    SALIDA_PASADAS = 4,     // a loop reached its pass bound: no convergence
    SALIDA_NO_NUMERO = 5,   // a value that is not a number, or results that are not physical
    SALIDA_RESULTADOS = 6,  // resultados.txt cannot be created or written
    SALIDA_SIN_SOLUCION = 7 // the condenser has no physical solution for these conditions
};

#endif

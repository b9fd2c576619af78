// The names of the files through which kalvex and the front end meet, all in the run's
// directory: the run input, the results, and the property tables the engine reads.
#ifndef KALVEX_ARCHIVOS_H
#define KALVEX_ARCHIVOS_H

// Written by the front end, read by the engine: the eight values of one run.
inline constexpr char ARCHIVO_PASS[] = "PASS.txt";

// Written by the engine, read by the front end: the 26 lines of a run's results.
inline constexpr char ARCHIVO_RESULTADOS[] = "resultados.txt";
// The engine writes its results first to a file of its own, named after this pattern (the X
// chosen at random when it is created), and renames it to resultados.txt once it is whole.
inline constexpr char ARCHIVO_RESULTADOS_NUEVO[] = "resultados.XXXXXX";

// The property tables: liquid water, saturation, tube wall, steam.
inline constexpr char ARCHIVO_BD[] = "bd.txt";
inline constexpr char ARCHIVO_BD2[] = "bd2.txt";
inline constexpr char ARCHIVO_BD3[] = "bd3.txt";
inline constexpr char ARCHIVO_BD4[] = "bd4.txt";
inline constexpr int NUMERO_TABLAS = 4;
inline constexpr const char* ARCHIVOS_TABLAS[NUMERO_TABLAS] = {ARCHIVO_BD, ARCHIVO_BD2, ARCHIVO_BD3,
                                                               ARCHIVO_BD4};

#endif

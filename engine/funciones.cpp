// Model functions, property lookup and results writer of the engine kalvex.
#include "funciones.h"
#include "real.h"

#include "archivos.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

float T1, Tamb, Pamb, Pop, nivel, Qrot, TsatPamb, TsatOp, T2, T6, T4, T4cal;

int pasadas_evaporador = 0;
long llamadas_buscar = 0;
bool sin_traza = false;

[[noreturn]] static void vfallo(int codigo, const char* texto, va_list args) {
    std::fflush(stdout);
    std::fputs("kalvex: ", stderr);
    std::vfprintf(stderr, texto, args);
    std::fputs("\n", stderr);
    std::exit(codigo);
}

void FALLO(int codigo, const char* texto, ...) {
    va_list args;
    va_start(args, texto);
    vfallo(codigo, texto, args);
}

void FALLO_FICHERO(int codigo, const char* texto, ...) {
    if (!sin_traza) {
        std::fputs("Error al abrir el fichero", stdout);
    }
    va_list args;
    va_start(args, texto);
    vfallo(codigo, texto, args);
}

// "00" to "99", for two digits at a time.
static const char PARES[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                            "34353637383940414243444546474849505152535455565758596061626364656667"
                            "6869707172737475767778798081828384858687888990919293949596979899";

size_t FORMATO_F(char* s, double v) {
#if defined(__SIZEOF_INT128__)
    // Below 2^43 in magnitude, v times 10^6 rounded to an integer (the exact product of v's
    // significand and 10^6, shifted by its exponent, rounded half to even) gives the digits:
    // the fast path of every number of the trace. Larger numbers, "nan" and "inf" below.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int exponente = (int)((bits >> 52) & 0x7FF);
    if (exponente < 1023 + 43) {
        std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
        int e = -1074; // v = m * 2^e
        if (exponente != 0) {
            m |= std::uint64_t{1} << 52;
            e = exponente - 1075;
        }
        std::uint64_t q = 0; // |v| * 10^6, rounded
        if (m != 0) {
            // The significand without its trailing zero bits: a float's fits in 24 bits, and
            // its product with 10^6 in 64.
            const int ceros = __builtin_ctzll(m);
            m >>= ceros;
            e += ceros;
        }
        if (e >= 0) {
            q = (m * 1000000u) << e;
        } else if (m < (std::uint64_t{1} << 44) && e > -64) {
            const std::uint64_t p = m * 1000000u;
            const int d = -e;
            q = p >> d;
            const std::uint64_t resto = p & ((std::uint64_t{1} << d) - 1);
            const std::uint64_t mitad = std::uint64_t{1} << (d - 1);
            q += resto > mitad || (resto == mitad && (q & 1) != 0);
        } else if (e > -75) {
            const unsigned __int128 p = (unsigned __int128)m * 1000000u;
            const int d = -e;
            q = (std::uint64_t)(p >> d);
            const unsigned __int128 resto = p & ((((unsigned __int128)1) << d) - 1);
            const unsigned __int128 mitad = ((unsigned __int128)1) << (d - 1);
            q += resto > mitad || (resto == mitad && (q & 1) != 0);
        } // else below 2^-74 and 0: q stays 0
        size_t largo = 0;
        if ((bits >> 63) != 0) {
            s[largo++] = '-';
        }
        std::uint64_t entero = q / 1000000;
        const std::uint32_t decimales = (std::uint32_t)(q - entero * 1000000);
        char cifras[20];
        size_t n = sizeof cifras;
        do {
            cifras[--n] = (char)('0' + entero % 10);
            entero /= 10;
        } while (entero != 0);
        std::memcpy(s + largo, cifras + n, sizeof cifras - n);
        largo += sizeof cifras - n;
        s[largo++] = '.';
        std::memcpy(s + largo, PARES + 2 * (decimales / 10000), 2);
        std::memcpy(s + largo + 2, PARES + 2 * (decimales / 100 % 100), 2);
        std::memcpy(s + largo + 4, PARES + 2 * (decimales % 100), 2);
        return largo + 6;
    }
#endif
#if defined(__cpp_lib_to_chars)
    return (size_t)(std::to_chars(s, s + LARGO_F_MAX, v, std::chars_format::fixed, 6).ptr - s);
#else
    // Where the library has no to_chars for floating point: printf's own "%f" (the engine never
    // sets a locale, so the decimal separator is the point).
    return (size_t)std::snprintf(s, LARGO_F_MAX + 1, "%f", v);
#endif
}

// While it holds, TRAZA writes nothing (CALLAR_TRAZA).
static bool traza_callada = false;

void CALLAR_TRAZA(bool callada) {
    traza_callada = callada;
}

// The trace's writes: one thread writes standard output, so without its lock where there is a
// call for that.
static void escribir_salida(const char* texto, size_t n) {
#if defined(__GLIBC__)
    fwrite_unlocked(texto, 1, n, stdout);
#else
    std::fwrite(texto, 1, n, stdout);
#endif
}

static void vtraza(const char* formato, va_list args) {
    char linea[1024];
    size_t n = 0;
    for (const char* p = formato; *p != '\0'; ++p) {
        if (n + LARGO_F_MAX >= sizeof linea) {
            escribir_salida(linea, n);
            n = 0;
        }
        if (p[0] == '%' && p[1] == 'f') {
            n += FORMATO_F(linea + n, va_arg(args, double));
            ++p;
        } else {
            linea[n++] = *p;
        }
    }
    escribir_salida(linea, n);
}

void TRAZA(const char* formato, ...) {
    if (sin_traza || traza_callada) {
        return;
    }
    va_list args;
    va_start(args, formato);
    vtraza(formato, args);
    va_end(args);
}

void TRAZA_LEIDA(const char* formato, ...) {
    va_list args;
    va_start(args, formato);
    vtraza(formato, args);
    va_end(args);
}

Prueba PRUEBA(double dif, double tol, int& pasadas, int& total, Topes topes, bool solo_contar) {
    ++pasadas;
    ++total;
    if (!solo_contar) {
        if (std::isnan(dif)) {
            return NO_NUMERO;
        }
        if (!(std::fabs(dif) >= tol)) {
            return TERMINA;
        }
    }
    if (pasadas >= topes.lazo) {
        return TOPE_LAZO;
    }
    if (total >= topes.total) {
        return TOPE_TOTAL;
    }
    return REPITE;
}

bool SIGUE_EVAPORADOR(double dif, double tol, int& pasadas, const char* lazo) {
    switch (PRUEBA(dif, tol, pasadas, pasadas_evaporador, TOPES_EVAPORADOR)) {
    case TERMINA:
        return false;
    case REPITE:
        return true;
    case NO_NUMERO:
        FALLO(SALIDA_NO_NUMERO, "el lazo de %s termina sin un valor finito.", lazo);
    case TOPE_LAZO:
        FALLO(SALIDA_PASADAS, "el lazo de %s no converge en %d pasadas.", lazo, pasadas);
    case TOPE_TOTAL:
        break;
    }
    FALLO(SALIDA_PASADAS, "la corrida no converge en %d pasadas (lazo de %s).", pasadas_evaporador,
          lazo);
}

bool ES_DECIMAL(const char* s, size_t n) {
    size_t i = 0, cifras = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        ++cifras;
    }
    if (i < n && s[i] == '.') {
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            ++cifras;
        }
    }
    if (cifras == 0) {
        return false;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        size_t exponente = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            ++exponente;
        }
        if (exponente == 0) {
            return false;
        }
    }
    return i == n;
}

// ---------------------------------------------------------------------------------------------
// Property tables

#if !defined(_WIN32)
int ABRIR_REGULAR(const char* nombre) {
    // Looked at by name before it is opened: where open() ignores O_NONBLOCK (the WebAssembly
    // build under Node), opening a named pipe would wait for a writer.
    struct stat st;
    if (stat(nombre, &st) == 0 && !S_ISREG(st.st_mode)) {
        return NO_REGULAR;
    }
    // And again once opened, should the name have been given to something else meanwhile.
    int fd = open(nombre, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return NO_SE_ABRE;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return NO_REGULAR;
    }
    return fd;
}
#endif

namespace {

struct Tabla {
    const char* nombre;
    int ancho; // numbers in a row
    int x;     // key column, from 1
    int y;     // value column, from 1
};

const char* const BD = ARCHIVO_BD;
const char* const BD2 = ARCHIVO_BD2;
const char* const BD3 = ARCHIVO_BD3;
const char* const BD4 = ARCHIVO_BD4;

const Tabla TABLAS[21] = {
    {nullptr, 0, 0, 0}, // codes start at 1
    {BD2, 12, 1, 2},    // 1 saturation temperature, by pressure
    {BD2, 12, 1, 5},    // 2 latent heat of vaporisation, by pressure
    {BD4, 6, 1, 3},     // 3 vapour specific heat
    {BD, 6, 1, 3},      // 4 liquid specific heat
    {BD2, 12, 2, 10},   // 5 surface tension
    {BD, 6, 1, 2},      // 6 liquid density
    {BD4, 6, 1, 4},     // 7 vapour viscosity
    {BD, 6, 1, 4},      // 8 liquid viscosity
    {BD2, 12, 2, 6},    // 9 saturated-liquid viscosity
    {BD, 6, 1, 5},      // 10 liquid thermal conductivity
    {BD2, 12, 2, 8},    // 11 saturated-liquid thermal conductivity
    {BD4, 6, 1, 5},     // 12 vapour thermal conductivity
    {BD2, 12, 2, 3},    // 13 saturated-liquid density
    {BD2, 12, 2, 4},    // 14 saturated-vapour density
    {BD3, 3, 1, 2},     // 15 tube-wall thermal conductivity
    {BD3, 3, 1, 3},     // 16 column 3 of the wall table
    {BD, 6, 1, 6},      // 17 liquid Prandtl number
    {BD4, 6, 1, 6},     // 18 vapour Prandtl number
    {BD2, 12, 2, 11},   // 19 saturated-liquid Prandtl number
    {BD2, 12, 2, 12},   // 20 saturated-liquid specific heat
};

enum { OTRO, BLANCO, CIFRA };

struct Clases {
    unsigned char de[256];
};

constexpr Clases hacer_clases() {
    Clases c{};
    for (const char* s = " \t\n\r\v\f"; *s; ++s) {
        c.de[(unsigned char)*s] = BLANCO;
    }
    for (const char* s = "0123456789.+-eE"; *s; ++s) {
        c.de[(unsigned char)*s] = CIFRA;
    }
    return c;
}

constexpr Clases CLASES = hacer_clases();

inline int clase(char c) {
    return CLASES.de[(unsigned char)c];
}

// ---- Each table read once per run, at its first lookup: checked whole and converted into
// rows of floats, which every lookup of the run then scans.

const size_t TAM_TABLA_MAX = 256 * 1024; // a larger table makes every lookup slow
// Numbers are separated by at least one blank: a table holds at most this many.
const size_t CELDAS_MAX = TAM_TABLA_MAX / 2 + 1;
// A lookup reads no number this long or longer: the run ends where a lookup reaches one.
const size_t LARGO_NUMERO_MAX = 1 << 16;

// What a lookup finds in a cell of a table.
enum Celda : unsigned char {
    BUENA,        // a number
    NO_CONVIERTE, // ends the run when a lookup takes it as key or value (NUMERO_TABLA fails)
    ILEGIBLE,     // ends the run when a lookup reaches its row
};

struct Leida {
    bool leida;   // read in this run
    bool fallos;  // some cell is not BUENA
    size_t filas; // two at least
    float valor[CELDAS_MAX];
    unsigned char celda[CELDAS_MAX]; // a Celda
};

char texto_tabla[TAM_TABLA_MAX + 2];
const char* const ARCHIVOS[4] = {BD, BD2, BD3, BD4};
Leida leidas[4]; // by ARCHIVOS

[[noreturn]] void tabla_invalida(const char* nombre, int linea, const char* que) {
    FALLO(SALIDA_TABLA, "la tabla %s no es valida en su linea %d: %s.", nombre, linea, que);
}

[[noreturn]] void tabla_ilegible(const char* nombre) {
    FALLO(SALIDA_TABLA, "la tabla %s no se puede leer: debe tener solo filas completas de valores.",
          nombre);
}

// Reads the whole file into texto_tabla, at most TAM_TABLA_MAX + 1 bytes; returns its length.
// Only a regular file is read: opening a named pipe would wait for a writer, a device may never
// end.
size_t LEER_ARCHIVO(const char* nombre) {
#if defined(_WIN32)
    std::FILE* f = std::fopen(nombre, "rb");
    if (f == nullptr) {
        FALLO_FICHERO(SALIDA_TABLA, "no se puede abrir la tabla %s.", nombre);
    }
    size_t n = std::fread(texto_tabla, 1, TAM_TABLA_MAX + 1, f);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
#else
    int fd = ABRIR_REGULAR(nombre);
    if (fd == NO_REGULAR) {
        FALLO(SALIDA_TABLA, "la tabla %s no es un fichero regular.", nombre);
    }
    if (fd < 0) {
        FALLO_FICHERO(SALIDA_TABLA, "no se puede abrir la tabla %s.", nombre);
    }
    size_t n = 0;
    bool error = false;
    while (n <= TAM_TABLA_MAX) {
        ssize_t r = read(fd, texto_tabla + n, TAM_TABLA_MAX + 1 - n);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            error = r < 0;
            break;
        }
        n += (size_t)r;
    }
    close(fd);
#endif
    if (error) {
        FALLO(SALIDA_TABLA, "no se puede leer la tabla %s.", nombre);
    }
    if (n > TAM_TABLA_MAX) {
        FALLO(SALIDA_TABLA, "la tabla %s es mayor que %d KiB.", nombre,
              (int)(TAM_TABLA_MAX / 1024));
    }
    return n;
}

// Reads the table whole, checks it and converts it into d: at most TAM_TABLA_MAX bytes;
// nothing but plain decimal numbers that a float holds, in any layout of white space; a whole
// number of rows of the table's width, two at least; the key column strictly increasing down
// the rows (in bd2.txt both key columns, pressure and saturation temperature). A number that
// passes the check but that NUMERO_TABLA does not convert is kept as such for the lookup that
// reaches it.
void LEER_TABLA(const Tabla& t, Leida& d) {
    size_t n = LEER_ARCHIVO(t.nombre);
    const int claves = t.nombre == BD2 ? 2 : 1; // key columns, the first ones of a row
    float previa[2] = {0, 0};
    int linea = 1, linea_fila = 1, columna = 0;
    size_t filas = 0, celdas = 0;
    d.fallos = false;
    size_t i = 0;
    for (;;) {
        for (; i < n && clase(texto_tabla[i]) == BLANCO; ++i) {
            linea += texto_tabla[i] == '\n';
        }
        if (i >= n) {
            break;
        }
        size_t ini = i;
        while (i < n && clase(texto_tabla[i]) != BLANCO) {
            ++i;
        }
        if (!ES_DECIMAL(texto_tabla + ini, i - ini)) {
            tabla_invalida(t.nombre, linea, "tiene algo que no es un numero decimal");
        }
        // Each number converted once: where NUMERO_TABLA converts it, VALOR_DECIMAL gives the
        // same float (both round the exact value to the nearest), so only the numbers it does
        // not convert are read again, for the check.
        Celda e = BUENA;
        float v = 0;
        if (i - ini >= LARGO_NUMERO_MAX) {
            e = ILEGIBLE;
        } else if (!NUMERO_TABLA(texto_tabla + ini, texto_tabla + i, v)) {
            e = NO_CONVIERTE;
        }
        d.valor[celdas] = e == BUENA ? v : 0;
        if (e != BUENA) {
            char c = texto_tabla[i];
            texto_tabla[i] = '\0';
            v = VALOR_DECIMAL(texto_tabla + ini);
            texto_tabla[i] = c;
        }
        if (!std::isfinite(v)) {
            tabla_invalida(t.nombre, linea, "tiene un numero demasiado grande");
        }
        if (columna == 0) {
            linea_fila = linea;
        }
        if (columna < claves) {
            if (filas > 0 && !(v > previa[columna])) {
                tabla_invalida(t.nombre, linea, "una clave no es mayor que la de la fila anterior");
            }
            previa[columna] = v;
        }
        d.celda[celdas++] = e;
        d.fallos = d.fallos || e != BUENA;
        if (++columna == t.ancho) {
            columna = 0;
            ++filas;
        }
    }
    if (columna != 0) {
        tabla_invalida(t.nombre, linea_fila, "su ultima fila esta incompleta");
    }
    if (filas < 2) {
        FALLO(SALIDA_TABLA, "la tabla %s no es valida: tiene menos de dos filas.", t.nombre);
    }
    d.filas = filas;
    d.leida = true;
}

// The table of t as this run read it: read at the run's first lookup in it.
const Leida& TABLA_LEIDA(const Tabla& t) {
    int k = 0;
    while (ARCHIVOS[k] != t.nombre) {
        ++k;
    }
    Leida& d = leidas[k];
    if (!d.leida) {
        LEER_TABLA(t, d);
    }
    return d;
}

// The row at which a lookup of temp stops: the first whose key reaches temp (is not below it),
// else the last. Where every cell was converted the keys are strictly increasing, and the row is
// found by bisection: the same row as a scan from the top (a temp that is not a number stops
// both at the first). A table with cells not converted is scanned, as COMPROBAR_FILAS has read it.
size_t FILA_DE(const Leida& d, const Tabla& t, float temp) {
    const float* clave = d.valor + (t.x - 1);
    size_t r = 0;
    if (!d.fallos) {
        // The first row of [r, r + n) whose key is not below temp, or r + n.
        size_t n = d.filas - 1;
        while (n > 0) {
            size_t mitad = n / 2;
            if (clave[(r + mitad) * t.ancho] < temp) {
                r += mitad + 1;
                n -= mitad + 1;
            } else {
                n = mitad;
            }
        }
        return r;
    }
    while (clave[r * t.ancho] < temp && r + 1 < d.filas) {
        ++r;
    }
    return r;
}

// True when a lookup can read row r: none of its cells ILEGIBLE, its key and value converted.
bool FILA_LEGIBLE(const Leida& d, const Tabla& t, size_t r) {
    const unsigned char* celda = d.celda + r * t.ancho;
    for (int i = 0; i < t.ancho; ++i) {
        if (celda[i] == ILEGIBLE || (celda[i] == NO_CONVIERTE && (i == t.x - 1 || i == t.y - 1))) {
            return false;
        }
    }
    return true;
}

// Ends the run when a lookup of temp reaches a row it cannot read. It reads the rows from the
// top, each before it compares that row's key, down to the row it stops at, and the second row
// when it stops at the first.
void COMPROBAR_FILAS(const Leida& d, const Tabla& t, float temp) {
    size_t r = 0;
    for (;;) {
        if (!FILA_LEGIBLE(d, t, r)) {
            tabla_ilegible(t.nombre);
        }
        if (!(d.valor[r * t.ancho + t.x - 1] < temp && r + 1 < d.filas)) {
            break;
        }
        ++r;
    }
    if (r == 0 && !FILA_LEGIBLE(d, t, 1)) {
        tabla_ilegible(t.nombre);
    }
}

} // namespace

float VALOR_DECIMAL(const char* texto) {
    return std::strtof(texto, nullptr);
}

bool NUMERO_TABLA(const char* ini, const char* fin, float& v) {
    if (fin - ini > 1 && *ini == '+' && clase(ini[1]) == CIFRA && ini[1] != '-' && ini[1] != '+') {
        ++ini; // LEER_REAL takes no plus sign
    }
    return LEER_REAL(ini, fin, v) == fin;
}

void EMPEZAR_CORRIDA() {
    pasadas_evaporador = 0;
    llamadas_buscar = 0;
    for (Leida& d : leidas) {
        d.leida = false;
    }
}

float BUSCAR(int bus, float temp) {
    ++llamadas_buscar;
    const Tabla& t = TABLAS[bus];
    const Leida& d = TABLA_LEIDA(t);
    if (d.fallos) {
        COMPROBAR_FILAS(d, t, temp);
    }
    size_t r = FILA_DE(d, t, temp);
    // Between the row before it and that row; a key at or below the first row's key: the first
    // two rows, by the same formula; above the last: the last two.
    const float* prop = d.valor + (r == 0 ? 1 : r) * t.ancho; // current row
    const float* prop1 = prop - t.ancho;                      // previous row
    const double x1 = prop1[t.x - 1], x0 = prop[t.x - 1];
    const double y1 = prop1[t.y - 1], y0 = prop[t.y - 1];
    return (float)(y1 - (x1 - temp) / (x1 - x0) * (y1 - y0));
}

float PROM(float T, float t) {
    return (float)(((double)T + t) / 2);
}

// ---------------------------------------------------------------------------------------------
// Condenser

float QCOND() {
    return (float)(((double)T2 - T1) * BUSCAR(4, PROM(T1, T2)) * BUSCAR(6, T1) * Qrot);
}

float MEVAP(float qcond) {
    return (float)(qcond / ((double)BUSCAR(4, PROM(TsatPamb, T6)) * ((double)TsatPamb - T6) +
                            BUSCAR(2, Pamb)));
}

float QSEC(float mevap) {
    return (float)((double)BUSCAR(4, PROM(TsatPamb, T6)) * mevap * ((double)TsatPamb - T6));
}

// 1.371703416276774 and 0.08309660800000002 (the double next above 0.083096608) are the
// correlation's shell-side constants as single numbers; no make-up from the shell's dimensions
// is known for them.
float REOSESAT(float Ti, float T) {
    return (float)((double)BUSCAR(6, T1) * Qrot * 1.371703416276774 /
                   ((double)BUSCAR(8, PROM(T, Ti)) * 0.08309660800000002));
}

namespace {

// The shell-side coefficient of HOSEC and HOC, with their constants a, n and m. The divisor
// 4.3203257205567684 is the correlation's own single number, like the Reynolds constants.
float coeficiente_coraza(float Re, float Ti, float Tw, float Twof, double a, double n, double m) {
    float Tm = PROM(Ti, T1);
    float Twm = PROM(Tw, Twof);
    float k = BUSCAR(10, Tm);
    float Pr = BUSCAR(17, Tm);
    float mu = BUSCAR(8, Tm);
    float muw = BUSCAR(8, Twm);
    return (float)((double)k * a / 4.3203257205567684 * std::pow((double)Re, n) *
                   std::pow((double)Pr, m) * std::pow((double)mu / muw, 0.14));
}

} // namespace

// The constant set is chosen by Pop, bar, the float compared with the double 1.56512.
float HOSEC(float Re, float Ti, float Tw, float Twof) {
    if (Pop < 1.56512) {
        return coeficiente_coraza(Re, Ti, Tw, Twof, 7.959, 0.5698, -0.8);
    }
    return coeficiente_coraza(Re, Ti, Tw, Twof, 10157, -0.10211, -0.77);
}

float HOC(float Re, float Ti, float Tw, float Twof) {
    if (Pop < 1.56512) {
        return coeficiente_coraza(Re, Ti, Tw, Twof, 6.0904, 0.4925, 0.33333);
    }
    return coeficiente_coraza(Re, Ti, Tw, Twof, 6450, 0.0648, -0.8);
}

// The coefficient of the film-condensation correlation in HISATC and HO: a plain number of the
// correlation, not a tube length (the condenser's tubes are 1.12 m long).
const double C_PELICULA = 1.47;

// 12.402191612220493 = 9.81 × 19 × 3.141592654 × 0.02118: g times the inside perimeter of all
// tubes.
float HISATC(float mevap, float Twi) {
    float Tf = PROM(Twi, TsatPamb);
    float Kl = BUSCAR(11, Tf);
    float Dl = BUSCAR(13, Tf);
    float Vl = BUSCAR(9, Tf);
    double base =
        (double)Dl * Dl * ((double)Kl * Kl * Kl) * 12.402191612220493 / (4 * (double)mevap * Vl);
    return (float)(C_PELICULA * std::pow(base, 0.333333));
}

float HISEC(float Re, float Lsat, float Twc, float Twf) {
    float Tb = PROM(T6, TsatPamb);
    float Kl = BUSCAR(10, Tb);
    float Dl = BUSCAR(6, Tb);
    float Cp = BUSCAR(4, Tb);
    float Vl = BUSCAR(8, Tb);
    float Vlw = BUSCAR(8, PROM(Twc, Twf));
    double grupo = std::pow(G, 0.66666) * std::pow((double)Dl, 1.33333) * Kl * Kl * Cp /
                   (std::pow(1000 * (double)Vl, 0.33333) * (L_COND - Lsat));
    return (float)(0.5 * std::pow((double)Re, (double)(1.0f / 9.0f)) * std::pow(grupo, 0.33333) *
                   std::pow((double)Vl / Vlw, 0.14));
}

float HIBEC(float hisat, float Lsat, float hise) {
    return (float)(((double)hisat * Lsat + (double)hise * (L_COND - Lsat)) / L_COND);
}

float DTMLOSE(float qsec, float Lsat, float hosec) {
    return (float)(qsec / ((double)hosec * PI * D_EXT * (L_COND - Lsat) * N_TUBOS));
}

float DTMLO(float qcond, float ho) {
    return (float)(qcond / ((double)ho * N_TUBOS * PI * D_EXT * L_COND));
}

float DTMLISE(float qsec, float qcond, float qsat, float DTmlibc, float Twi) {
    return (float)(qsec / ((double)qcond / DTmlibc - qsat / ((double)TsatPamb - Twi)));
}

float TWOC(float Ti, float DTmlose, float Twf, float Twc) {
    return (float)((double)Ti + Twf - T1 +
                   DTmlose * std::log(((double)Twc - Ti) / ((double)Twf - T1)));
}

float TT6(float DTmlise, float Tc, float Tf) {
    return (float)(((double)TsatPamb - Tc) + Tf -
                   DTmlise * std::log(((double)TsatPamb - Tc) / ((double)T6 - Tf)));
}

float TT2(float qsat, float qsec, float qcond, float DTmlo, float DTmlose, float Tc, float Ti) {
    return (float)(Ti - std::log(((double)Tc - T2) / ((double)Tc - Ti)) * qsat /
                            ((double)qcond / DTmlo - (double)qsec / DTmlose));
}

// ---------------------------------------------------------------------------------------------
// Evaporator

float MCONDE(float qevap) {
    return (float)((double)qevap / BUSCAR(2, Pop));
}

// 14.873260951388124 = 9.81 × 3.141592654 × 0.0254 × 19: g times the outside perimeter of all
// tubes. This is ho = 1.47 × (k³ rho² g / mu²)^(1/3) × Re^(-1/3) with the film Reynolds number
// Re = 4 mconde / (19 π 0.0254 mu).
float HO(float mconde, float Two) {
    float Tf = PROM(Two, TsatOp);
    float k = BUSCAR(11, Tf);
    float rho = BUSCAR(13, Tf);
    float mu = BUSCAR(9, Tf);
    float m4 = (float)(4 * (double)mconde);
    double base = (double)rho * rho * ((double)k * k * k * 14.873260951388124) / ((double)mu * m4);
    return (float)(std::pow(base, 0.33333) * C_PELICULA);
}

float TWO3(float qevap, float ho) {
    return (float)(TsatOp - qevap / ((double)ho * N_TUBOS * PI * D_EXT * L_EVAP));
}

// Conduction through the walls: ln(0.0254 / 0.02118) / (2 π 1.47 × 19 × Kt), with
// 1.1992445703493861 = 0.0254 / 0.02118 and 175.48936565244 = 2 × 3.141592654 × 1.47 × 19.
float TWI4(float Twi, float Two, float qevap) {
    float Kt = BUSCAR(15, PROM(Twi, Two));
    return (float)(Two - std::log(1.1992445703493861) * (qevap / ((double)Kt * 175.48936565244)));
}

// 1.26423971582268 = 19 × 3.141592654 × 0.02118 (to fifteen digits): the inside perimeter of
// all tubes. The viscosity: liquid up to 97.84 ºC (the float T against the double), saturated
// liquid at the boiling point above it, vapour elsewhere above it.
float REI(float mevap, float T) {
    float mu;
    if (T <= 97.84) {
        mu = BUSCAR(8, PROM(TsatPamb, T));
    } else if (T == TsatPamb) {
        mu = BUSCAR(9, PROM(TsatPamb, T));
    } else {
        mu = BUSCAR(7, PROM(TsatPamb, T));
    }
    return (float)(4 * (double)mevap / ((double)mu * 1.26423971582268));
}

float QSAT(float mevap) {
    return (float)((double)BUSCAR(2, Pamb) * mevap);
}

float HISAT(float Twi) {
    double dT = (double)Twi - TsatPamb;
    float cpl = BUSCAR(20, TsatPamb);
    float hfg = BUSCAR(2, Pamb);
    float Pr = BUSCAR(19, TsatPamb);
    float a = (float)std::pow(cpl * dT / (Pr * ((double)hfg * 0.013)), 3);
    float mu = BUSCAR(9, TsatPamb);
    float hfg2 = BUSCAR(2, Pamb);
    float rhol = BUSCAR(13, TsatPamb);
    float rhov = BUSCAR(14, TsatPamb);
    float sigma = BUSCAR(5, TsatPamb);
    return (float)(std::pow(((double)rhol - rhov) * G / sigma, 0.5) * ((double)hfg2 * mu / dT) * a);
}

float LSAT(float qsat, float hisat, float Twi) {
    return (float)(qsat /
                   ((double)hisat * PI * D_INT * N_TUBOS * std::fabs((double)TsatPamb - Twi)));
}

float QSE(float mevap, float T16) {
    return (float)((double)BUSCAR(4, PROM(TsatPamb, T16)) * mevap * ((double)TsatPamb - T16));
}

float DTMLSEI(float Twi) {
    return (float)(((double)T1 - TsatPamb) /
                   std::log(((double)Twi - TsatPamb) / ((double)Twi - T1)));
}

float LSE(float qse, float hise, float DTmlsei) {
    return (float)(qse / ((double)hise * PI * D_INT * N_TUBOS * DTmlsei));
}

// Liquid properties below the boiling point, vapour properties from it on. A Reynolds number of
// 2100 exactly takes the laminar form.
float HISEE(float Re, float Lse, float Twi, float T) {
    float Tb = PROM(T, TsatPamb);
    float k, Pr, mu, muw;
    if (T < TsatPamb) {
        k = BUSCAR(10, Tb);
        Pr = BUSCAR(17, Tb);
        mu = BUSCAR(8, Tb);
        muw = BUSCAR(8, Twi);
    } else {
        k = BUSCAR(12, Tb);
        Pr = BUSCAR(18, Tb);
        mu = BUSCAR(7, Tb);
        muw = BUSCAR(7, Twi);
    }
    double viscosidades = std::pow((double)mu / muw, 0.14);
    if (Re > 2100.0f) {
        return (float)((double)k * 0.116 / D_INT * (std::pow((double)Re, 0.67) - 125) *
                       std::pow((double)Pr, 0.33) * (std::pow(Lse / D_INT, -0.67) + 1) *
                       viscosidades);
    }
    return (float)((double)k * 1.86 / D_INT * std::pow((double)Pr * Re * D_INT / Lse, 0.33333) *
                   viscosidades);
}

float HIBE(float hise, float hisat, float hsc, float Lse, float Lsat) {
    return (float)(((double)hise * Lse + (double)hisat * Lsat + hsc * ((L_EVAP - Lsat) - Lse)) /
                   L_EVAP);
}

// 0.0004485924 = 0.02118², 0.004400691444000001 = 9.81 × 0.02118² and
// 0.00009320664478392001 = 9.81 × 0.02118³, each folded to one number.
float HNEWCOEF(float Twi, float Re) {
    float dlsat = BUSCAR(13, TsatPamb);
    float vlsat = BUSCAR(9, TsatPamb);
    float dvsat = BUSCAR(14, TsatPamb);
    float Prlsat = BUSCAR(19, TsatPamb);
    float tssat = BUSCAR(5, TsatPamb);
    float Klsat = BUSCAR(11, TsatPamb);
    float hfgpamb = BUSCAR(2, Pamb);
    double G1 = (double)Klsat * 0.0083 * L_EVAP / 0.0004485924 * Re * hfgpamb * vlsat /
                (((double)Twi - TsatPamb) * Klsat);
    double G2 = std::pow(((double)dlsat - dvsat) * 0.004400691444000001 / tssat, 0.25);
    double G3 = std::pow((double)dvsat * 0.00009320664478392001 * ((double)dlsat - dvsat) /
                             std::pow((double)vlsat, 2),
                         -0.5);
    double G4 = std::pow(nivel / D_INT, -0.0008);
    return (float)(G4 * (G3 * (G2 * G1)) * Prlsat);
}

float DTMLI(float qevap, float hibe, float Li) {
    return (float)(qevap / ((double)hibe * N_TUBOS * PI * D_INT * Li));
}

float DTMLSCI(float qevap, float qse, float qsat, float qsc, float DTmli, float DTmlsei,
              float Twi) {
    return (float)(qsc / ((double)qevap / DTmli - (double)qse / DTmlsei -
                          qsat / ((double)Twi - TsatPamb)));
}

float TT4(float Twi, float DTmlsci) {
    TRAZA("\t\tT4= %f\t", T4);
    float r = (float)(((double)Twi - T4) / ((double)Twi - TsatPamb));
    return (float)(TsatPamb - std::log(std::fabs((double)r)) * DTmlsci);
}

// ---------------------------------------------------------------------------------------------
// Results file

const char* const RESULTADOS = ARCHIVO_RESULTADOS;

void BORRAR_RESULTADOS() {
    if (std::remove(RESULTADOS) != 0 && errno != ENOENT) {
        FALLO(SALIDA_RESULTADOS, "no se puede borrar el resultados.txt de una corrida anterior.");
    }
}

std::FILE* CREAR_NUEVO(char* nombre, unsigned long long (*azar)()) {
    static const char CIFRAS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    char* x = std::strchr(nombre, 'X');
    for (int intento = 0; intento < 100; ++intento) {
        unsigned long long r = azar();
        for (int i = 0; i < 6; ++i, r /= 62) {
            x[i] = CIFRAS[r % 62];
        }
        // "x": created here or not at all (O_CREAT | O_EXCL), whatever stands under the name;
        // with the permissions fopen gives any new file, as resultados.txt has always had
        // (mkstemp would give 0600).
        std::FILE* f = std::fopen(nombre, "wbx");
        if (f != nullptr) {
            return f;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    std::memset(x, 'X', 6);
    return nullptr;
}

// A number no other process can foresee, for the temporary file's name: from the system's
// source of randomness, or where there is none, from the clock and an address of this run.
static unsigned long long AZAR() {
    try {
        std::random_device fuente;
        return (unsigned long long)fuente() << 32 ^ fuente();
    } catch (const std::exception&) {
        static int aqui;
        return (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count() ^
               (unsigned long long)(std::uintptr_t)&aqui;
    }
}

void IMPRIMIR(float T3, float T5, float mc, float me, float VQr) {
    char nuevo[sizeof ARCHIVO_RESULTADOS_NUEVO];
    std::memcpy(nuevo, ARCHIVO_RESULTADOS_NUEVO, sizeof nuevo);
    std::FILE* f = CREAR_NUEVO(nuevo, AZAR);
    if (f == nullptr) {
        FALLO_FICHERO(SALIDA_RESULTADOS, "no se puede crear resultados.txt.");
    }
    // Windows-1252 bytes and CR LF line ends, whatever the platform: º 0xBA, ó 0xF3, á 0xE1,
    // à 0xE0.
    std::fprintf(f, "DATOS DE ENTRADA\r\n");
    std::fprintf(f, "Pop (psig)\tNL (cm)\t\tT1 (\xBA"
                    "C)\t\tQrot (gpm)\r\n");
    std::fprintf(f, "%.3f\t\t%.3f\t\t%.2f\t\t%.3f\r\n", ((double)Pop - Pamb) / BAR_POR_PSI,
                 (double)nivel * 100, T1, VQr);
    std::fprintf(f, "Tamb (\xBA"
                    "C)\tPamb(mmHg)\r\n");
    std::fprintf(f, "%.2f\t\t%.2f\r\n\r\n", Tamb, (double)Pamb * MMHG_POR_BAR);
    std::fprintf(f, "DATOS DE SALIDA\r\n");
    std::fprintf(f, "T2 (\xBA"
                    "C)\t\tT3 (\xBA"
                    "C)\t\tT4 (\xBA"
                    "C)\t\tT5 (\xBA"
                    "C)\t\tT6 (\xBA"
                    "C)\r\n");
    std::fprintf(f, "%.2f\t\t%.2f\t\t%.2f\t\t%.2f\t\t%.2f\r\n", T2, T3, T4, T5, T6);
    std::fprintf(f, "Mevap (Kg/s)\tMcond (Kg/s)\r\n");
    // Under "Mevap (Kg/s)" stands mc, the steam condensed in the evaporator shell, and under
    // "Mcond (Kg/s)" me, the vapour the condenser tubes take up: the headers name the columns
    // crosswise, and the legend below describes them so. The layout is fixed (the front end
    // reads the numbers by their place), so the labels stay.
    std::fprintf(f, "%.7f\t%.7f\r\n\r\n", mc, me);
    std::fprintf(f, "LEYENDA:\r\n");
    std::fprintf(f, "Pop= Presion de operacion en la coraza del evaporador.\r\n");
    std::fprintf(f, "NL= Nivel del liquido en los tubos del evaporador.\r\n");
    std::fprintf(f, "T1= Temperatura de entrada del agua de enfriamiento.\r\n");
    std::fprintf(f, "Qrot= Caudal del agua de enfriamiento.\r\n");
    std::fprintf(f, "Tamb= Temperatua ambiente.\r\n");
    std::fprintf(f, "Pamb= Presi\xF3n \xE1mbiente.\r\n");
    std::fprintf(f, "T2= Temperatua de salida del fluido de la coraza del condensador.\r\n");
    std::fprintf(f, "T3= Temperatura de salida del fluido de la coraza del evaporador.\r\n");
    std::fprintf(f, "T4= Temperatura de salida del fluido de los tubos del evaporador.\r\n");
    std::fprintf(f, "T5= Temperatura de entrada del fluido a los tubos del condensador.\r\n");
    std::fprintf(f, "T6= Temperatura de salida del fluido de los tubos del condensador.\r\n");
    std::fprintf(f, "Mevap= Flujo m\xE0sico del fluido en la coraza del evaporador.\r\n");
    std::fprintf(f, "Mcond= Flujo m\xE0sico del fluido en los tubos del condensador.\r\n");
    bool mal = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || mal) {
        // A partial file is no result: take it away.
        std::remove(nuevo);
        FALLO(SALIDA_RESULTADOS, "no se puede escribir resultados.txt.");
    }
#if defined(_WIN32)
    std::remove(RESULTADOS); // rename does not replace a file there
#endif
    if (std::rename(nuevo, RESULTADOS) != 0) {
        std::remove(nuevo);
        FALLO(SALIDA_RESULTADOS, "no se puede escribir resultados.txt.");
    }
}

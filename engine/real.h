// The conversion of a decimal number to a float, the same on every build of the engine.
#ifndef KALVEX_REAL_H
#define KALVEX_REAL_H

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if !defined(__EMSCRIPTEN__)
#include <charconv>
#include <system_error>
#endif

// The number [desde, fin) (optional minus sign, digits with at most one point, optional
// exponent) rounded to the nearest float, when it has at most 7 significant digits and is
// those digits times or over a power of ten up to 10^10: then both are floats exactly, and one
// product or division of them, rounded once, is that nearest float. False, with v unchanged,
// for any other number.
inline bool REAL_CORTO(const char* desde, const char* fin, float& v) {
    static const float POTENCIAS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char* p = desde;
    const bool negativo = p < fin && *p == '-';
    if (negativo) {
        ++p;
    }
    long cifras = 0; // in the digits, from the first that is not 0
    long exponente = 0;
    unsigned long w = 0;
    bool punto = false;
    for (; p < fin && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            punto = true;
            continue;
        }
        w = w * 10 + (unsigned long)(*p - '0');
        if (w != 0 && ++cifras > 7) {
            return false;
        }
        if (punto) {
            --exponente;
        }
    }
    if (p < fin) {
        ++p; // the exponent
        const bool menos = p < fin && *p == '-';
        if (p < fin && (*p == '+' || *p == '-')) {
            ++p;
        }
        long e = 0;
        for (; p < fin; ++p) {
            e = e * 10 + (*p - '0');
            if (e > 100) {
                return false;
            }
        }
        exponente += menos ? -e : e;
    }
    if (exponente < -10 || exponente > 10) {
        return false;
    }
    float x = exponente < 0 ? (float)w / POTENCIAS[-exponente] : (float)w * POTENCIAS[exponente];
    v = negativo ? -x : x;
    return true;
}

// The decimal number at the start of [desde, hasta), optional minus sign, digits with at most
// one point, optional exponent, rounded to the nearest float (what std::from_chars gives).
// Returns the end of the number, or nullptr when there is none or it lies beyond a float's
// range.
//
// The WebAssembly build's C++ library has no floating-point std::from_chars; there the same
// number goes through REAL_CORTO or else strtof, which round to nearest too, so that both
// builds read the same bits from the same text.
inline const char* LEER_REAL(const char* desde, const char* hasta, float& v) {
#if !defined(__EMSCRIPTEN__)
    std::from_chars_result r = std::from_chars(desde, hasta, v);
    return r.ec == std::errc() ? r.ptr : nullptr;
#else
    // The extent of the number as from_chars reads it in its general format.
    const char* p = desde;
    auto cifras = [&p, hasta] {
        const char* ini = p;
        while (p < hasta && *p >= '0' && *p <= '9') {
            ++p;
        }
        return p - ini;
    };
    if (p < hasta && *p == '-') {
        ++p;
    }
    long mantisa = cifras();
    if (p < hasta && *p == '.') {
        ++p;
        mantisa += cifras();
    }
    if (mantisa == 0) {
        return nullptr;
    }
    const char* fin = p;
    if (p < hasta && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < hasta && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (cifras() > 0) {
            fin = p;
        }
    }
    // Most numbers of the tables are short: those need no strtof, which works in a long double
    // that WebAssembly emulates.
    if (REAL_CORTO(desde, fin, v)) {
        return fin;
    }
    static char copia[1 << 16];
    if (fin - desde >= (long)sizeof copia) {
        return nullptr;
    }
    std::memcpy(copia, desde, fin - desde);
    copia[fin - desde] = '\0';
    errno = 0;
    float x = std::strtof(copia, nullptr);
    // strtof says ERANGE for a result below the normal range too; from_chars fails only where
    // the number rounds to 0 without being 0, or beyond the largest float.
    if (errno == ERANGE && (x == 0 || std::isinf(x))) {
        return nullptr;
    }
    v = x;
    return fin;
#endif
}

#endif

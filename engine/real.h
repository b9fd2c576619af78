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

// The decimal number at the start of [desde, hasta), optional minus sign, digits with at most
// one point, optional exponent, rounded to the nearest float (what std::from_chars gives).
// Returns the end of the number, or nullptr when there is none or it lies beyond a float's
// range.
//
// The WebAssembly build's C++ library has no floating-point std::from_chars; there the same
// number goes through strtof, which rounds to nearest too, so that both builds read the same
// bits from the same text.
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

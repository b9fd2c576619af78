// The floor of a kalvex run: what any engine of this interface costs at least. Started where
// kalvex is, it reads PASS.txt and the four property tables, converts every number of them,
// and writes 26 lines to resultados.txt; it solves nothing. Linked as kalvex is, so that
// kalvex-bench can time it beside the engine.
#include "archivos.h"

#include <charconv>
#include <cstdio>

static char texto[256 * 1024 + 1];

// The sum of the numbers of a file, so that none of the conversions can be left out.
static double sumar(const char* nombre) {
    std::FILE* f = std::fopen(nombre, "rb");
    if (f == nullptr) {
        return 0;
    }
    size_t n = std::fread(texto, 1, sizeof texto - 1, f);
    std::fclose(f);
    double suma = 0;
    const char* p = texto;
    const char* fin = texto + n;
    while (p < fin) {
        while (p < fin && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
            ++p;
        }
        float v = 0;
        std::from_chars_result r = std::from_chars(p, fin, v);
        suma += v;
        p = r.ptr == p ? p + 1 : r.ptr;
    }
    return suma;
}

int main() {
    double suma = sumar(ARCHIVO_PASS);
    for (const char* t : ARCHIVOS_TABLAS) {
        suma += sumar(t);
    }
    // Removed first, as kalvex does: truncating the file of an earlier run costs more than that.
    std::remove(ARCHIVO_RESULTADOS);
    std::FILE* f = std::fopen(ARCHIVO_RESULTADOS, "wb");
    if (f == nullptr) {
        return 6;
    }
    for (int i = 0; i < 26; ++i) {
        std::fprintf(f, "%d\t%.2f\t%.7f\r\n", i, suma, suma / (i + 1));
    }
    return std::fclose(f) == 0 ? 0 : 6;
}

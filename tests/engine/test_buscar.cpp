// The property lookup BUSCAR and its table reader.
#include "apoyo.h"
#include "ficheros.h"
#include "funciones.h"
#include "real.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

using Buscar = EnDirectorio;

// Rows (key, value, unused) of the wall table, read by code 15.
const char FILAS[] = "10 100 0\n20 200 0\n30 260 0\n";

TEST_F(Buscar, InterpolatesBetweenRowsAndExtrapolatesAtBothEnds) {
    escribir("bd3.txt", FILAS);
    struct {
        float clave, valor;
    } casos[] = {
        {12.5f, 125}, // between two rows
        {20, 200},    // on a row
        {30, 260},    // on the last row
        {35, 290},    // above the last row: the last two rows
        {10, 100},    // on the first row
        {5, 50},      // below the first row: the first two rows
    };
    for (auto c : casos) {
        EXPECT_FLOAT_EQ(BUSCAR(15, c.clave), c.valor) << "key " << c.clave;
    }
}

TEST_F(Buscar, LineBreaksCarryNoMeaning) {
    const char* disposiciones[] = {
        "10 100 0 20 200 0 30 260 0",                  // all on one line
        "10\n100\n0\n20\n200\n0\n30\n260\n0\n",        // one number per line
        "10 100\r\n0 20\t200 0\r\n\r\n  30 260 0\r\n", // rows split, tabs, CR LF
        "+10 1.0e2 0 2e1 +200 -0 30 260 0",            // signs and exponents
    };
    for (const char* t : disposiciones) {
        escribir("bd3.txt", t);
        EMPEZAR_CORRIDA(); // each layout checked as a run's first lookup checks it
        EXPECT_FLOAT_EQ(BUSCAR(15, 12.5f), 125) << t;
        EXPECT_FLOAT_EQ(BUSCAR(15, 35), 290) << t;
    }
}

// Each code reads its own file and columns: a key on the second row of the file gives that
// row's value exactly.
TEST_F(Buscar, EachCodeReadsItsTableAndColumns) {
    struct {
        int codigo;
        float clave;
        const char* valor; // as written in the fixture table
    } casos[] = {
        {1, 0.474147f, "80"},    {2, 0.474147f, "2.30807e+06"}, {3, 100, "2030.26"},
        {4, 20, "4183.55"},      {5, 80, "0.0626729"},          {6, 20, "998.388"},
        {7, 100, "1.22545e-05"}, {8, 20, "0.00100147"},         {9, 80, "0.000354044"},
        {10, 20, "0.598245"},    {11, 80, "0.66698"},           {12, 100, "0.0244809"},
        {13, 80, "971.779"},     {14, 80, "0.293663"},          {15, 100, "16.2"},
        {16, 100, "7900"},       {17, 20, "7.00335"},           {18, 100, "1.01629"},
        {19, 80, "2.22711"},     {20, 80, "4195.63"},
    };
    for (auto c : casos) {
        EXPECT_EQ(BUSCAR(c.codigo, c.clave), std::strtof(c.valor, nullptr)) << "code " << c.codigo;
    }
}

// The reader converts as strtof (and scanf's "%f") do, to the same correctly rounded float.
// Every other row holds 0, so that a lookup on the row after it returns the number unchanged.
TEST_F(Buscar, NumbersReadAsStrtofReadsThem) {
    const char* numeros[] = {"0.1",
                             "1.0000001",
                             "-3.14159265358979",
                             "1e-7",
                             "6.02214e23",
                             "3.4028235e38",
                             "1.17549435e-38",
                             "+2.5",
                             "123456789",
                             "0.000123456789012345678",
                             "16777217",
                             "-0"};
    std::string tabla;
    int n = 0;
    for (const char* s : numeros) {
        tabla +=
            std::to_string(2 * n + 1) + " 0 0\n" + std::to_string(2 * n + 2) + " " + s + " 0\n";
        ++n;
    }
    escribir("bd3.txt", tabla);
    n = 0;
    for (const char* s : numeros) {
        EXPECT_EQ(BUSCAR(15, (float)(2 * n + 2)), std::strtof(s, nullptr)) << s;
        ++n;
    }
}

// A table of several reads, near the largest accepted: numbers cut at the end of a block read
// whole.
TEST_F(Buscar, LargeTableReadsWhole) {
    std::string tabla;
    for (int i = 0; i < 14000; ++i) {
        tabla += std::to_string(i) + ".25 " + std::to_string(3 * i) + ".5 7\n";
    }
    ASSERT_GT(tabla.size(), 200000u);
    ASSERT_LT(tabla.size(), 256u * 1024);
    escribir("bd3.txt", tabla);
    EXPECT_FLOAT_EQ(BUSCAR(15, 12345.25f), 37035.5f);
    EXPECT_FLOAT_EQ(BUSCAR(15, 13999.75f), 41999.0f); // extrapolated from the last two rows
}

// Whichever character of a row byte 65536 falls on (a digit of the key, of the value, of the
// unused column, or a blank), the rows around it and after it read as written.
TEST_F(Buscar, ARowAcrossByte65536) {
    for (int relleno = 0; relleno < 14; ++relleno) {
        EMPEZAR_CORRIDA();
        std::string tabla(relleno, ' ');
        int filas = 0;
        while (tabla.size() < 65536 + 100) {
            tabla += std::to_string(filas) + " " + std::to_string(10 * filas) + " 7\n";
            ++filas;
        }
        escribir("bd3.txt", tabla);
        const int corte = 5208; // byte 65536 falls in row 5210, 5211 or 5212
        for (int k = corte; k < filas; ++k) {
            EXPECT_EQ(BUSCAR(15, (float)k), 10.0f * k)
                << "key " << k << ", " << relleno << " blanks before the first row";
        }
    }
}

// A table is read once per run, at its first lookup: changing or removing it later in the run
// changes nothing; the next run reads it again.
TEST_F(Buscar, ATableIsReadOncePerRun) {
    escribir("bd3.txt", FILAS);
    EXPECT_FLOAT_EQ(BUSCAR(15, 12.5f), 125);
    escribir("bd3.txt", "10 1000 0\n20 2000 0\n");
    EXPECT_FLOAT_EQ(BUSCAR(15, 12.5f), 125);
    std::remove("bd3.txt");
    EXPECT_FLOAT_EQ(BUSCAR(15, 35), 290);
    escribir("bd3.txt", "10 1000 0\n20 2000 0\n");
    EMPEZAR_CORRIDA();
    EXPECT_FLOAT_EQ(BUSCAR(15, 12.5f), 1250);
}

// The short numbers' conversion of the WebAssembly build gives strtof's float: every number of
// the four tables of data/ (those it does not take go to strtof there as well), the ends of
// its domain (7 significant digits, 10^10 above and below), signs, zeros, and a spread of
// random short decimals in every layout.
TEST(RealCorto, GivesStrtofsFloat) {
    std::vector<std::string> textos = {
        "0",         "-0",        "0.0",      "-0.000",       "9999999", "16777217",
        "1.6777217", "0.0000001", "1e10",     "9999999e10",   "1e-10",   "9999999e-10",
        "1.5E+3",    "-2.5e-3",   "00012.50", "3.4028235e10", "0.1",     "0.2",
        "0.3",       "1e-11",     "1e11",     "12345678",     "99999999"};
    for (const char* t : {"bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"}) {
        std::istringstream tabla(leer(std::string(KALVEX_DATOS) + "/" + t));
        std::string numero;
        while (tabla >> numero) {
            textos.push_back(numero);
        }
    }
    ASSERT_GT(textos.size(), 2500u);
    unsigned semilla = 2027;
    auto azar = [&semilla](unsigned n) {
        semilla = semilla * 1664525u + 1013904223u;
        return (semilla >> 8) % n;
    };
    for (int i = 0; i < 300000; ++i) {
        std::string texto = azar(2) ? "-" : "";
        const unsigned cifras = 1 + azar(8);
        const unsigned punto = azar(cifras + 1);
        for (unsigned c = 0; c < cifras; ++c) {
            if (c == punto && c > 0) {
                texto += '.';
            }
            texto += (char)('0' + azar(10));
        }
        if (azar(3) == 0) {
            texto += "e" + std::to_string((int)azar(25) - 12);
        }
        textos.push_back(texto);
    }
    int cortos = 0;
    for (const std::string& texto : textos) {
        float v = 12345;
        if (!REAL_CORTO(texto.data(), texto.data() + texto.size(), v)) {
            EXPECT_EQ(v, 12345) << texto;
            continue;
        }
        ++cortos;
        const float esperado = std::strtof(texto.c_str(), nullptr);
        // The same bits: a zero's sign too.
        EXPECT_TRUE(v == esperado && std::signbit(v) == std::signbit(esperado)) << texto;
    }
    EXPECT_GT(cortos, 200000);
}

// "%f" written as printf writes it: every tie at the sixth decimal (odd multiples of 1/128),
// signed zeros, the largest floats, NaN and infinities with their signs, the ends of the
// integer-arithmetic path (2^43, significands of 44 bits and more, exponents near -64 and -75,
// subnormals), and a spread of floats and of doubles.
TEST(FormatoF, WritesWhatPrintfWrites) {
    std::vector<double> valores = {0.0,
                                   -0.0,
                                   30,
                                   0.0078125,
                                   0.0234375,
                                   1e-7,
                                   5e-7,
                                   -5e-7,
                                   FLT_MAX,
                                   -FLT_MAX,
                                   FLT_MIN,
                                   1e300,
                                   DBL_MAX,
                                   NAN,
                                   -NAN,
                                   INFINITY,
                                   -INFINITY,
                                   0x1p43,
                                   -0x1.fffffffffffffp42,
                                   0x1p43 + 1,
                                   1.0 / 3,
                                   0x1.fffffffffffffp-1,
                                   0x1p-64,
                                   0x1.8p-64,
                                   0x1p-75,
                                   0x1.fffp-21,
                                   5e-324,
                                   DBL_MIN};
    for (int m = 1; m < 200000; m += 2) {
        valores.push_back(m / 128.0);
        valores.push_back(-(m + 12345678) / 128.0);
    }
    unsigned bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        valores.push_back(f);
        unsigned long long d = (unsigned long long)bits << 32 | (bits * 69069u + 1u);
        double x;
        std::memcpy(&x, &d, sizeof x);
        valores.push_back(x);
    }
    for (double v : valores) {
        char esperado[LARGO_F_MAX + 1], escrito[LARGO_F_MAX + 1];
        std::snprintf(esperado, sizeof esperado, "%f", v);
        escrito[FORMATO_F(escrito, v)] = '\0';
        ASSERT_STREQ(escrito, esperado);
    }
}

using BuscarDeathTest = Buscar;

TEST_F(BuscarDeathTest, MissingTableEndsTheRun) {
    std::remove("bd4.txt");
    EXPECT_EXIT(BUSCAR(7, 100), ::testing::ExitedWithCode(SALIDA_TABLA),
                "^kalvex: no se puede abrir la tabla bd4.txt.\n$");
}

// A number that the table check accepts but a lookup cannot take (it rounds to 0 without being
// 0) or cannot read (64 KiB long) ends the run only in a lookup that reaches its row and, for
// the first kind, takes it as key or value. Code 15 reads columns 1 and 2, code 16 columns 1
// and 3.
TEST_F(BuscarDeathTest, ANumberALookupCannotTakeEndsOnlyTheLookupsThatReachIt) {
    const std::string largo = "0." + std::string(70000, '0');
    const struct {
        std::string fila3; // the third row; the others are 10 100 0, 20 200 0 and 40 400 0
        int codigo;
        float clave;
        bool termina;
    } casos[] = {
        {"30 1e-50 0", 15, 15, false},  // the lookup stops at the second row
        {"30 1e-50 0", 15, 25, true},   // stops at it
        {"30 1e-50 0", 15, 35, true},   // passes it
        {"30 1e-50 0", 16, 35, false},  // a column the code does not read
        {"30 300 1e-50", 16, 35, true}, // the column it reads
        {"30 300 " + largo, 15, 15, false},
        {"30 300 " + largo, 15, 35, true}, // not read even in a column the code does not use
    };
    for (const auto& c : casos) {
        EMPEZAR_CORRIDA();
        escribir("bd3.txt", "10 100 0\n20 200 0\n" + c.fila3 + "\n40 400 0\n");
        const std::string caso = c.fila3.substr(0, 20) + ", code " + std::to_string(c.codigo) +
                                 ", key " + std::to_string(c.clave);
        if (c.termina) {
            EXPECT_EXIT(BUSCAR(c.codigo, c.clave), ::testing::ExitedWithCode(SALIDA_TABLA),
                        "^kalvex: la tabla bd3.txt no se puede leer")
                << caso;
        } else {
            EXPECT_EQ(BUSCAR(c.codigo, c.clave), c.codigo == 15 ? 10 * c.clave : 0) << caso;
        }
    }
}

#if !defined(_WIN32)
// A table that is not a regular file ends the run at once: a named pipe without a writer
// (opening it for reading would wait for one), a directory, a device.
TEST_F(BuscarDeathTest, ATableThatIsNotARegularFileEndsTheRunAtOnce) {
    std::remove("bd2.txt");
    ASSERT_EQ(mkfifo("bd2.txt", 0600), 0);
    std::remove("bd4.txt");
    ASSERT_EQ(mkdir("bd4.txt", 0700), 0);
    std::remove("bd3.txt");
    ASSERT_EQ(symlink("/dev/zero", "bd3.txt"), 0);
    const struct {
        int codigo;
        const char* tabla;
    } casos[] = {{1, "bd2.txt"}, {7, "bd4.txt"}, {15, "bd3.txt"}};
    for (auto c : casos) {
        EXPECT_EXIT(
            {
                alarm(10); // a lookup that waits on the pipe is killed
                BUSCAR(c.codigo, 1);
            },
            ::testing::ExitedWithCode(SALIDA_TABLA),
            std::string("^kalvex: la tabla ") + c.tabla + " no es un fichero regular.\n$");
    }
}
#endif

TEST_F(BuscarDeathTest, MalformedTableEndsTheRun) {
    const struct {
        const char* texto;
        const char* dice;
    } malas[] = {
        {"10 100 0\n20 2OO 0\n", " en su linea 2: tiene algo que no es un numero decimal"},
        {"10 100 0\n", ": tiene menos de dos filas"},
        {"10 100 0\n20 200\n", " en su linea 2: su ultima fila esta incompleta"},
        {"10 100 0\n\n20 200,5 0\n", " en su linea 3: tiene algo que no es"},
        {"10 100 0 10 200 0\n", " en su linea 1: una clave no es mayor"},
        {"10 100 0\n20 1e39 0\n", " en su linea 2: tiene un numero demasiado grande"},
        {"10 100 0\n20 inf 0\n", " en su linea 2: tiene algo que no es"},
        {"", ": tiene menos de dos filas"},
    };
    for (auto t : malas) {
        escribir("bd3.txt", t.texto);
        EXPECT_EXIT(BUSCAR(15, 15), ::testing::ExitedWithCode(SALIDA_TABLA),
                    std::string("^kalvex: la tabla bd3.txt no es valida") + t.dice)
            << t.texto;
    }
}

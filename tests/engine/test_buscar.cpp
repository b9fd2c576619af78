// The property lookup BUSCAR and its table reader.
#include "apoyo.h"
#include "funciones.h"

#include <cstdlib>
#include <string>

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

// Tables are read 64 KiB at a time. Whichever character of a row the end of the first read
// falls on (a digit of the key, of the value, of the unused column, or a blank), the rows
// around it and after it read as written.
TEST_F(Buscar, ARowCutByTheEndOfARead) {
    for (int relleno = 0; relleno < 14; ++relleno) {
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

using BuscarDeathTest = Buscar;

TEST_F(BuscarDeathTest, MissingTableEndsTheRun) {
    std::remove("bd4.txt");
    EXPECT_EXIT(BUSCAR(7, 100), ::testing::ExitedWithCode(SALIDA_TABLA),
                "^kalvex: no se puede abrir la tabla bd4.txt.\n$");
}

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

// Whole runs of the built kalvex in a temporary directory on the fixture tables.
#include "apoyo.h"
#include "salidas.h"
#include "traza.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Kalvex = EnDirectorio;

const char DISENO[] = "25 25 697.3 10 73 12 1 2\r\n";

std::vector<std::string> lineas_crlf(const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0, j;
    while ((j = s.find("\r\n", i)) != std::string::npos) {
        v.push_back(s.substr(i, j - i));
        i = j + 2;
    }
    EXPECT_EQ(i, s.size()) << "the file must end with CR LF";
    return v;
}

std::string campo(const std::string& linea, int n) {
    std::istringstream in(linea);
    std::string c;
    for (int i = 0; i <= n; ++i) {
        in >> c;
    }
    return c;
}

// The value printed after the first occurrence of `etiqueta` in the trace.
double valor_en_traza(const std::string& traza, const std::string& etiqueta) {
    size_t p = traza.find(etiqueta);
    EXPECT_NE(p, std::string::npos) << etiqueta;
    return p == std::string::npos ? 0 : std::atof(traza.c_str() + p + etiqueta.size());
}

TEST_F(Kalvex, DesignPointBothMethods) {
    struct {
        const char* pass;
        bool nueva; // the new correlation
    } metodos[] = {{"25 25 697.3 10 73 12 1 2", true}, {"25 25 697.3 10 73 12 0 2", false}};
    char qrot[32];
    std::snprintf(qrot, sizeof qrot, "%f", (float)((12 * 1.171 - 0.2806) * 0.00379 / 60));
    for (auto m : metodos) {
        Corrida c = correr_kalvex(m.pass);
        ASSERT_EQ(c.codigo, SALIDA_BIEN) << m.pass << c.errores;
        EXPECT_EQ(c.errores, "");
        const bool nueva = m.nueva;
        // Banners and the first block, computed with the start values T2 = T6 = 30.
        EXPECT_EQ(c.salida.rfind(std::string("***************************\n**CALCULO DEL "
                                             "CONDENSADOR**\n***************************\n"
                                             " T2= 30.000000\n T6= 30.000000\n Qrot= ") +
                                     qrot + "\nqcond= ",
                                 0),
                  0u);
        size_t evap = c.salida.find("**************************\n* CALCULO DEL EVAPORADOR *\n"
                                    "**************************\nT4= ");
        ASSERT_NE(evap, std::string::npos);
        std::string evaporador = c.salida.substr(evap);
        // The first evaporator pass works with TsatPamb + 0.2.
        double tsat = valor_en_traza(evaporador, "TsatPamb= ");
        EXPECT_NEAR(valor_en_traza(evaporador, "T4= "), tsat + 0.2, 5e-6);
        EXPECT_EQ(evaporador.find("Hibe= ") != std::string::npos, nueva);
        EXPECT_EQ(evaporador.find("hibe= ") != std::string::npos, !nueva);
        EXPECT_EQ(evaporador.find("inicio de iteracion de Lse") != std::string::npos, !nueva);
        EXPECT_NE(c.salida.find("\nmconde= "), std::string::npos);

        std::vector<std::string> l = lineas_crlf(leer("resultados.txt"));
        ASSERT_EQ(l.size(), 26u);
        EXPECT_EQ(l[0], "DATOS DE ENTRADA");
        EXPECT_EQ(l[1], "Pop (psig)\tNL (cm)\t\tT1 (\xBA"
                        "C)\t\tQrot (gpm)");
        EXPECT_EQ(l[2], "10.000\t\t73.000\t\t25.00\t\t12.000");
        EXPECT_EQ(l[3], "Tamb (\xBA"
                        "C)\tPamb(mmHg)");
        EXPECT_EQ(l[4], "25.00\t\t697.30");
        EXPECT_EQ(l[5], "");
        EXPECT_EQ(l[6], "DATOS DE SALIDA");
        EXPECT_EQ(l[7], "T2 (\xBA"
                        "C)\t\tT3 (\xBA"
                        "C)\t\tT4 (\xBA"
                        "C)\t\tT5 (\xBA"
                        "C)\t\tT6 (\xBA"
                        "C)");
        char tsat_txt[32];
        std::snprintf(tsat_txt, sizeof tsat_txt, "%.2f", tsat);
        EXPECT_EQ(campo(l[8], 1), tsat_txt); // T3 and T5 are both TsatPamb
        EXPECT_EQ(campo(l[8], 3), tsat_txt);
        EXPECT_EQ(l[8].find("\t\t"), l[8].find('\t'));
        EXPECT_EQ(l[9], "Mevap (Kg/s)\tMcond (Kg/s)");
        EXPECT_NE(l[10].find('\t'), std::string::npos);
        EXPECT_EQ(campo(l[10], 0).size(), 9u); // "%.7f" of a flow below 1 kg/s
        EXPECT_EQ(l[11], "");
        EXPECT_EQ(l[12], "LEYENDA:");
        EXPECT_EQ(l[18], "Pamb= Presi\xF3n \xE1mbiente.");
        EXPECT_EQ(l[24], "Mevap= Flujo m\xE0sico del fluido en la coraza del evaporador.");
        EXPECT_EQ(l[25], "Mcond= Flujo m\xE0sico del fluido en los tubos del condensador.");
    }
}

TEST_F(Kalvex, InputConversionsAsTheResultsShowThem) {
    struct {
        const char* pass;
        const char* linea3;
        const char* linea5;
    } casos[] = {
        {"25 25 700 10 73 12 1 2", "10.000\t\t73.000\t\t25.00\t\t12.000", "25.00\t\t700.00"},
        {"25\n25\n700\n10\n73\n12\n1\n2\n", "10.000\t\t73.000\t\t25.00\t\t12.000",
         "25.00\t\t700.00"},
        {"25\t25\t700\t10\t73\t12\t1\t2", "10.000\t\t73.000\t\t25.00\t\t12.000", "25.00\t\t700.00"},
        {"300 22.5 697.3 10 73 12 1 1", "10.000\t\t73.000\t\t26.85\t\t12.000", "22.50\t\t697.30"},
        {"80 25 697.3 10 73 12 0 3", "10.000\t\t73.000\t\t26.67\t\t12.000", "25.00\t\t697.30"},
    };
    for (auto c : casos) {
        Corrida r = correr_kalvex(c.pass);
        ASSERT_EQ(r.codigo, SALIDA_BIEN) << c.pass << r.errores;
        std::vector<std::string> l = lineas_crlf(leer("resultados.txt"));
        ASSERT_EQ(l.size(), 26u);
        EXPECT_EQ(l[2], c.linea3) << c.pass;
        EXPECT_EQ(l[4], c.linea5) << c.pass;
    }
}

TEST_F(Kalvex, MethodCodesOtherThanOneTakeTheLiteratureEquations) {
    correr_kalvex("25 25 697.3 10 73 12 0 2");
    std::string literatura = leer("resultados.txt");
    for (const char* pass : {"25 25 697.3 10 73 12 2 2", "25 25 697.3 10 73 12 -1 2",
                             "25 25 697.3 10 73 12 4294967297 2"}) {
        ASSERT_EQ(correr_kalvex(pass).codigo, SALIDA_BIEN);
        EXPECT_EQ(leer("resultados.txt"), literatura) << pass;
    }
    correr_kalvex("25 25 697.3 10 73 12 1 2");
    EXPECT_NE(leer("resultados.txt"), literatura);
}

TEST_F(Kalvex, AnEarlierResultsFileIsReplacedWhole) {
    escribir("resultados.txt", std::string(5000, 'x'));
    ASSERT_EQ(correr_kalvex(DISENO).codigo, SALIDA_BIEN);
    std::string r = leer("resultados.txt");
    EXPECT_EQ(r.find('x'), std::string::npos);
    EXPECT_EQ(r.rfind("DATOS DE ENTRADA", 0), 0u);
}

// When the first outer adjustment finds T2cal at or above T2, the lower bracket of T6 has not
// been set yet: T6 moves halfway down to the cooling-water inlet and T2 falls back to the T2
// remembered with that bracket, still 0. The first attempt fails on it, and the second attempt
// answers.
TEST_F(Kalvex, OuterBisectionBeforeItsLowerBracketIsSet) {
    Corrida c = correr_kalvex("25 25 697.3 10 73 9 0 2");
    ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
    size_t p = c.salida.find("\n T6= 27.500000\n");
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(c.salida.rfind("\n T2= ", p), c.salida.rfind("\n T2= 0.000000", p));
    size_t otro =
        c.salida.find("Se calcula de nuevo el condensador desde otros valores de partida");
    EXPECT_GT(otro, p);
    EXPECT_NE(c.salida.find("\n T2= 25.500000\n T6= 25.000999\n", otro), std::string::npos);
}

// When the first inner adjustment already finds T6cal at or below T6, the lower bracket of T2
// has not been set yet: T2 moves halfway down to the cooling-water inlet. A liquid that
// conducts heat poorly between 50 and 80 ºC (the condensate's range) makes the first T6cal
// fall far below 30.
TEST_F(Kalvex, InnerBisectionBeforeItsLowerBracketIsSet) {
    std::string bd = leer("bd.txt");
    for (const char* fila : {"50 988.221 4178.63 0.000546602 0.640844 3.56413",
                             "60 983.384 4181.88 0.000466139 0.651226 2.99333",
                             "70 977.955 4187.22 0.00040366 0.659986 2.56099",
                             "80 971.981 4194.64 0.000354165 0.667224 2.22653"}) {
        std::string f = fila;
        size_t p = bd.find(f);
        ASSERT_NE(p, std::string::npos) << f;
        size_t k = f.rfind(" 0.6");
        bd.replace(p + k, 4, " 0.006");
    }
    escribir("bd.txt", bd);
    Corrida c = correr_kalvex("25 25 697.3 10 73 12 0 2");
    size_t segundo = c.salida.find("\n T2= ", c.salida.find("\n T2= ") + 1);
    ASSERT_NE(segundo, std::string::npos) << c.errores;
    const std::string bloque = "\n T2= 27.500000\n T6= 30.000000\n";
    EXPECT_EQ(c.salida.substr(segundo, bloque.size()), bloque);
}

// A run whose T4 loop ends above the inner wall temperature, where the superheating section's
// relation has no root below the wall (its log-mean difference negative there), reports T4 as
// the boiling point: T4 = T3 in resultados.txt, and the trace says so after the loop's last
// pass, whose T4 lies above its inner wall temperature.
TEST_F(Kalvex, OutletAboveTheWallWithoutARootIsReportedAsTheBoilingPoint) {
    Corrida c = correr_kalvex("25 25 745 10 73 12 1 2");
    ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
    size_t dice =
        c.salida.find("\nT4 no tiene solucion por debajo de la pared interior (DTmlsc= -");
    ASSERT_NE(dice, std::string::npos);
    double t4 = std::atof(c.salida.c_str() + c.salida.rfind("\t\tT4= ", dice) + 6);
    double twi = std::atof(c.salida.c_str() + c.salida.rfind("Twical= ", dice) + 8);
    EXPECT_GT(t4, twi);
    EXPECT_LT(dice, c.salida.find("mconde= "));
    std::vector<std::string> l = lineas_crlf(leer("resultados.txt"));
    ASSERT_EQ(l.size(), 26u);
    EXPECT_EQ(campo(l[8], 2), campo(l[8], 1));
}

// One line on standard error, plain ASCII, starting "kalvex: ".
static void una_linea_ascii(const std::string& e, const std::string& nombre) {
    EXPECT_EQ(e.rfind("kalvex: ", 0), 0u) << nombre << ": " << e;
    EXPECT_EQ(e.find('\n'), e.size() - 1) << nombre << ": " << e;
    for (unsigned char c : e) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << nombre << ": " << e;
    }
}

// Every input error of PASS.txt: exit code 2, the field by its number and meaning and what was
// read quoted on standard error, and no results file, not even one left by an earlier run.
TEST_F(Kalvex, InputErrorsNameTheFieldAndWriteNothing) {
    const struct {
        const char* pass; // null: no PASS.txt
        const char* dice; // what standard error must hold, after "kalvex: "
        const char* cita; // what was read, quoted
    } casos[] = {
        {nullptr, "no se puede abrir PASS.txt.", ""},
        {"", "termina antes del campo 1 (temperatura de entrada", ""},
        {"25 25 697.3 10 73 12 1", "termina antes del campo 8 (unidad de la temperatura", ""},
        // Not a plain number of its kind.
        {"25,5 25 697.3 10 73 12 1 2",
         "campo 1 de PASS.txt (temperatura de entrada del agua de "
         "enfriamiento) tiene una coma",
         "\"25,5\""},
        {"25 25 697,3 10 73 12 1 2", "campo 3 de PASS.txt (presion ambiente, mmHg) tiene una coma",
         "\"697,3\""},
        {"25 25 697.3 -0x1p-3 73 12 1 2", "campo 4 de PASS.txt (presion de operacion, psig) no es",
         "\"-0x1p-3\""},
        {"nan 25 697.3 10 73 12 1 2", "campo 1 de PASS.txt", "\"nan\""},
        {"25 inf 697.3 10 73 12 1 2", "campo 2 de PASS.txt (temperatura ambiente, C)", "\"inf\""},
        {"25 25 697.3 10 73 1e 1 2", "campo 6 de PASS.txt (lectura del rotametro)", "\"1e\""},
        {"25 25 697.3 10 73 1e39 1 2", "campo 6 de PASS.txt", "\"1e39\""},
        {"25 25 697.3 10 +-3 12 1 2", "campo 5 de PASS.txt (nivel del liquido", "\"+-3\""},
        {"25 25 697.3 10 73 12 x 2", "campo 7 de PASS.txt (metodo de calculo", "\"x\""},
        {"25 25 697.3 10 73 12 1 2.0", "campo 8 de PASS.txt", "\"2.0\""},
        {"25 25 697.3 10 73 12 1 2 3", "PASS.txt sigue despues de su octavo valor", "\"3\""},
        // A unit code that means nothing.
        {"25 25 697.3 10 73 12 1 0", "campo 8 de PASS.txt (unidad de la temperatura de entrada)",
         "\"0\""},
        {"25 25 697.3 10 73 12 0 4294967298", "campo 8 de PASS.txt", "\"4294967298\""},
        // Out of range, after conversion.
        {"19.9 25 697.3 10 73 12 1 2", "campo 1 de PASS.txt", "\"19.9\""},
        {"97.9 25 697.3 10 73 12 1 2", "campo 1 de PASS.txt", "\"97.9\""},
        {"75.6 25 697.3 10 73 12 1 1",
         "campo 1 de PASS.txt (temperatura de entrada del agua de "
         "enfriamiento) da -197.55 C",
         "\"75.6\" en K"},
        {"220 25 697.3 10 73 12 1 3", "da 104.44 C", "\"220\" en F"},
        {"25 -1 697.3 10 73 12 1 2", "campo 2 de PASS.txt", "\"-1\""},
        {"25 50.5 697.3 10 73 12 1 2", "campo 2 de PASS.txt", "\"50.5\""},
        {"25 25 1e-38 10 73 12 1 2", "campo 3 de PASS.txt", "\"1e-38\""},
        {"25 25 800.1 10 73 12 1 2", "campo 3 de PASS.txt", "\"800.1\""},
        {"25 25 697.3 0 73 12 1 2", "campo 4 de PASS.txt", "\"0\""},
        {"25 25 697.3 -5 73 12 1 2", "campo 4 de PASS.txt", "\"-5\""},
        {"25 25 697.3 211.5 73 12 1 2", "campo 4 de PASS.txt", "\"211.5\""},
        {"25 25 697.3 10 0 12 1 2", "campo 5 de PASS.txt", "\"0\""},
        {"25 25 697.3 10 147.5 12 1 2", "campo 5 de PASS.txt", "\"147.5\""},
        {"25 25 697.3 10 14799 12 1 2", "campo 5 de PASS.txt", "\"14799\""},
        {"25 25 697.3 10 73 2.9 1 2", "campo 6 de PASS.txt", "\"2.9\""},
        {"25 25 697.3 10 73 31 1 2", "campo 6 de PASS.txt", "\"31\""},
    };
    for (const auto& c : casos) {
        const std::string nombre = c.pass == nullptr ? "no PASS.txt" : c.pass;
        std::remove("PASS.txt");
        escribir("resultados.txt", "of an earlier run");
        Corrida r = correr_kalvex(c.pass);
        EXPECT_EQ(r.codigo, SALIDA_PASS) << nombre;
        una_linea_ascii(r.errores, nombre);
        EXPECT_NE(r.errores.find(c.dice), std::string::npos) << nombre << ": " << r.errores;
        EXPECT_NE(r.errores.find(c.cita), std::string::npos) << nombre << ": " << r.errores;
        // The console text of a file that cannot be opened, only there.
        EXPECT_EQ(r.salida, c.pass == nullptr ? "Error al abrir el fichero" : "") << nombre;
        EXPECT_FALSE(existe("resultados.txt")) << nombre;
    }
}

#if !defined(_WIN32)
// A PASS.txt that is not a regular file ends the run at once, as an input error: a named pipe
// without a writer (opening it for reading would wait for one), a directory, a device.
TEST_F(Kalvex, PassFileThatIsNotARegularFileEndsTheRunAtOnce) {
    const struct {
        const char* clase;
        int (*crear)();
    } casos[] = {
        {"named pipe", [] { return mkfifo("PASS.txt", 0600); }},
        {"directory", [] { return mkdir("PASS.txt", 0700); }},
        {"device", [] { return symlink("/dev/zero", "PASS.txt"); }},
    };
    for (const auto& c : casos) {
        std::error_code ec;
        std::filesystem::remove_all("PASS.txt", ec);
        ASSERT_EQ(c.crear(), 0) << c.clase;
        escribir("resultados.txt", "of an earlier run");
        alarm(20); // an engine that waits on the pipe ends this test program
        Corrida r = correr_kalvex(nullptr);
        alarm(0);
        EXPECT_EQ(r.codigo, SALIDA_PASS) << c.clase;
        EXPECT_EQ(r.errores, "kalvex: PASS.txt no es un fichero regular.\n") << c.clase;
        EXPECT_FALSE(existe("resultados.txt")) << c.clase;
    }
    std::filesystem::remove_all("PASS.txt");
}
#endif

// The ends of every range are inside it.
TEST_F(Kalvex, RangeEndsAreValidInput) {
    for (const char* pass : {"20 0 400 211 147 3 1 2", "97.84 50 800 0.001 0.001 30 0 2",
                             "293.15 25 697.3 10 73 12 1 1", "68 25 697.3 10 73 12 1 3"}) {
        Corrida r = correr_kalvex(pass);
        EXPECT_NE(r.codigo, SALIDA_PASS) << pass << ": " << r.errores;
    }
}

TEST_F(Kalvex, AnyArgumentShowsTheUsageAndRunsNothing) {
    escribir("resultados.txt", "of an earlier run");
    escribir("PASS.txt", DISENO);
    for (const char* arg : {"--help", "-h", "PASS.txt"}) {
        const bool ayuda = std::string(arg) == "--help";
        Corrida r = correr_kalvex(nullptr, arg);
        EXPECT_EQ(r.codigo, ayuda ? SALIDA_BIEN : SALIDA_PASS) << arg;
        const std::string &salida = r.salida, &errores = r.errores;
        EXPECT_EQ(salida.rfind("Uso: kalvex", 0), 0u) << arg;
        for (const char* parte : {"PASS.txt", "resultados.txt", "bd4.txt", "\n  7  "}) {
            EXPECT_NE(salida.find(parte), std::string::npos) << arg << ": " << parte;
        }
        if (ayuda) {
            EXPECT_EQ(errores, "");
        } else {
            una_linea_ascii(errores, arg);
        }
        EXPECT_EQ(leer("resultados.txt"), "of an earlier run") << arg;
    }
}

// --sin-traza leaves the exit code, standard error and resultados.txt as they are; standard
// output keeps only the line of a condenser solved directly (the console text of a file that
// cannot be opened goes too). With any other argument beside it the run is refused.
TEST_F(Kalvex, WithoutTraceOnlyTheDirectLineIsWritten) {
    const struct {
        const char* pass; // null: no PASS.txt
        const char* por_que;
    } casos[] = {
        {DISENO, "answered by the second attempt"},
        {"37.5 25 697.3 15 73 27 0 2", "answered by the condenser solved directly"},
        {"20 25 697.3 10 73 30 1 2", "no physical solution"},
        {"25 25 697.3 10 73 31 1 2", "an input out of its range"},
        {nullptr, "no PASS.txt"},
    };
    for (const auto& c : casos) {
        if (c.pass == nullptr) {
            std::remove("PASS.txt");
        }
        Corrida con = correr_kalvex(c.pass);
        const std::string resultados = existe("resultados.txt") ? leer("resultados.txt") : "-";
        Corrida sin = correr_kalvex(c.pass, "--sin-traza");
        EXPECT_EQ(sin.codigo, con.codigo) << c.por_que;
        EXPECT_EQ(sin.errores, con.errores) << c.por_que;
        EXPECT_EQ(existe("resultados.txt") ? leer("resultados.txt") : "-", resultados) << c.por_que;
        size_t p = con.salida.find(TRAZA_CONDENSADOR_DIRECTO);
        EXPECT_EQ(sin.salida, p == std::string::npos
                                  ? ""
                                  : con.salida.substr(p, con.salida.find('\n', p) + 1 - p))
            << c.por_que;
    }
    Corrida r = correr_kalvex(DISENO, "--sin-traza --help");
    EXPECT_EQ(r.codigo, SALIDA_PASS);
    una_linea_ascii(r.errores, "--sin-traza --help");
}

TEST_F(Kalvex, RunWithoutAPhysicalSolutionRemovesTheEarlierResults) {
    escribir("resultados.txt", "of an earlier run");
    Corrida r = correr_kalvex("20 25 697.3 10 73 30 1 2");
    EXPECT_EQ(r.codigo, SALIDA_SIN_SOLUCION);
    EXPECT_EQ(r.errores,
              "kalvex: el condensador no tiene solucion fisica para estas condiciones.\n");
    EXPECT_FALSE(existe("resultados.txt"));
}

TEST_F(Kalvex, MissingTableEndsTheRun) {
    std::remove("bd4.txt");
    Corrida r = correr_kalvex(DISENO);
    EXPECT_EQ(r.codigo, SALIDA_TABLA);
    EXPECT_EQ(r.errores, "kalvex: no se puede abrir la tabla bd4.txt.\n");
    EXPECT_NE(r.salida.find("Error al abrir el fichero"), std::string::npos);
    EXPECT_FALSE(existe("resultados.txt"));
}

// A table is checked whole at the first lookup of the run, not only up to the row a lookup
// needs: trailing junk, a partial last row, a key out of order, a table too large.
TEST_F(Kalvex, TablesAreCheckedWhole) {
    const std::string bd3 = leer("bd3.txt"), bd2 = leer("bd2.txt");
    std::string bd2_desordenada = bd2;
    // The saturation temperature of the third row below the second's (the pressures still rise).
    size_t fila3 = bd2.find('\n', bd2.find('\n') + 1) + 1;
    size_t t = bd2.find(' ', fila3) + 1;
    bd2_desordenada.replace(t, bd2.find(' ', t) - t, "75");
    const struct {
        const char* tabla;
        std::string texto;
        const char* dice;
    } casos[] = {
        {"bd3.txt", bd3 + "fin\n", "la tabla bd3.txt no es valida en su linea 5"},
        {"bd3.txt", bd3 + "400 20\n", "la tabla bd3.txt no es valida en su linea 5"},
        {"bd3.txt", bd3 + "300 19 7900\n", "la tabla bd3.txt no es valida en su linea 5"},
        {"bd3.txt", bd3 + "0x190 20 7900\n", "la tabla bd3.txt no es valida en su linea 5"},
        {"bd2.txt", bd2_desordenada, "la tabla bd2.txt no es valida en su linea 3"},
        {"bd3.txt", bd3 + std::string(256 * 1024, ' '), "la tabla bd3.txt es mayor que 256 KiB"},
    };
    for (const auto& c : casos) {
        escribir(c.tabla, c.texto);
        Corrida r = correr_kalvex(DISENO);
        EXPECT_EQ(r.codigo, SALIDA_TABLA) << c.dice;
        una_linea_ascii(r.errores, c.dice);
        EXPECT_EQ(r.errores.rfind(std::string("kalvex: ") + c.dice, 0), 0u) << r.errores;
        EXPECT_FALSE(existe("resultados.txt")) << c.dice;
        escribir("bd3.txt", bd3);
        escribir("bd2.txt", bd2);
    }
    ASSERT_EQ(correr_kalvex(DISENO).codigo, SALIDA_BIEN);
}

// A wall table that conducts backwards (a negative conductivity) puts the inner wall above the
// heating steam, and the vapour leaves hotter than the steam that heats it: no results file.
TEST_F(Kalvex, ResultsThatAreNotPhysicalAreNotWritten) {
    escribir("bd3.txt", "0 -3 7900\n100 -3 7900\n200 -3 7900\n300 -3 7900\n");
    escribir("resultados.txt", "of an earlier run");
    Corrida r = correr_kalvex(DISENO);
    EXPECT_EQ(r.codigo, SALIDA_NO_NUMERO);
    una_linea_ascii(r.errores, "T4");
    EXPECT_EQ(r.errores.rfind("kalvex: los resultados no son fisicos (T4 no esta entre TsatPamb y "
                              "TsatOp)",
                              0),
              0u)
        << r.errores;
    EXPECT_FALSE(existe("resultados.txt"));
}

#if !defined(_WIN32)
// The names in the working directory, sorted.
static std::vector<std::string> ficheros() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        v.push_back(e.path().filename().string());
    }
    std::sort(v.begin(), v.end());
    return v;
}

const std::vector<std::string> SOLO_ENTRADAS = {"PASS.txt", "bd.txt", "bd2.txt", "bd3.txt",
                                                "bd4.txt"};

// Links planted where the results are first written are never followed: at resultados.tmp,
// the name earlier versions wrote to, and at the pattern of the names used now. What they
// point to stays as it was, resultados.txt is this run's own file, and the links are left
// alone, with nothing else beside them.
TEST_F(Kalvex, LinksAtTheTemporaryNamesAreNotFollowed) {
    const char* const enlaces[] = {"resultados.tmp", "resultados.XXXXXX"};
    for (const char* e : enlaces) {
        escribir(dir + "-" + e, "not the results");
        std::filesystem::create_symlink(dir + "-" + e, e);
    }
    Corrida r = correr_kalvex(DISENO);
    EXPECT_EQ(r.codigo, SALIDA_BIEN) << r.errores;
    for (const char* e : enlaces) {
        EXPECT_EQ(leer(dir + "-" + e), "not the results") << e;
        EXPECT_TRUE(std::filesystem::is_symlink(e)) << e;
        std::filesystem::remove(dir + "-" + e);
    }
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status("resultados.txt")));
    EXPECT_EQ(lineas_crlf(leer("resultados.txt")).size(), 26u);
    std::vector<std::string> todos = SOLO_ENTRADAS;
    todos.insert(todos.end(), {"resultados.XXXXXX", "resultados.tmp", "resultados.txt"});
    EXPECT_EQ(ficheros(), todos);
}

static unsigned long long numeros_dados;

// The temporary file is made only where nothing stands under its name: a link at the name the
// first number gives (0: resultados.000000) is passed over for the next number's name; where
// every name tried is taken, no file at all after 100 names.
TEST_F(Kalvex, TheTemporaryFileTakesANameNothingStandsUnder) {
    const std::string victima = dir + "-victima";
    escribir(victima, "not the results");
    std::filesystem::create_symlink(victima, "resultados.000000");
    char nombre[] = "resultados.XXXXXX";
    numeros_dados = 0;
    std::FILE* f = CREAR_NUEVO(nombre, [] { return numeros_dados++ == 0 ? 0ull : 1ull; });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(numeros_dados, 2u);
    std::fputs("results", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(nombre)))
        << nombre;
    EXPECT_EQ(leer(nombre), "results");

    char otro[] = "resultados.XXXXXX";
    numeros_dados = 0;
    EXPECT_EQ(CREAR_NUEVO(otro,
                          [] {
                              ++numeros_dados;
                              return 0ull;
                          }),
              nullptr);
    EXPECT_EQ(numeros_dados, 100u);
    EXPECT_STREQ(otro, "resultados.XXXXXX");
    EXPECT_EQ(leer(victima), "not the results");
    std::filesystem::remove(victima);
}

// Results that cannot be created end the run, with no results file: a working directory where
// no file can be made (read-only; for root, whom permissions do not stop, immutable).
TEST_F(Kalvex, ResultsThatCannotBeCreatedLeaveNoFile) {
    escribir("PASS.txt", DISENO);
    const bool root = geteuid() == 0;
    if (root) {
        if (std::system("chattr +i . 2>/dev/null") != 0) {
            GTEST_SKIP() << "the directory cannot be made immutable here";
        }
    } else {
        ASSERT_EQ(chmod(".", 0555), 0);
    }
    Corrida r = correr_kalvex(nullptr);
    const std::vector<std::string> quedan = ficheros();
    if (root) {
        EXPECT_EQ(std::system("chattr -i ."), 0);
    } else {
        chmod(".", 0755);
    }
    EXPECT_EQ(r.codigo, SALIDA_RESULTADOS);
    EXPECT_EQ(r.errores, "kalvex: no se puede crear resultados.txt.\n");
    EXPECT_EQ(r.salida.substr(r.salida.size() - 25), "Error al abrir el fichero");
    EXPECT_EQ(quedan, SOLO_ENTRADAS);
}

// Results that cannot be written leave no results file, neither this run's nor an earlier one,
// nor the temporary file: every file is held to 512 bytes, fewer than the results take.
TEST_F(Kalvex, ResultsThatCannotBeWrittenLeaveNoFile) {
    escribir("resultados.txt", "of an earlier run");
    escribir("PASS.txt", DISENO);
    struct rlimit antes;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    struct rlimit limite = antes;
    limite.rlim_cur = 512;
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the writer
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    Corrida r = correr_kalvex(nullptr);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.codigo, SALIDA_RESULTADOS);
    EXPECT_EQ(r.errores, "kalvex: no se puede escribir resultados.txt.\n");
    EXPECT_EQ(ficheros(), SOLO_ENTRADAS);
}
#endif

// An earlier results file that cannot be removed ends the run before anything is read.
TEST_F(Kalvex, EarlierResultsThatCannotBeRemoved) {
    std::filesystem::create_directories("resultados.txt/x");
    Corrida r = correr_kalvex(DISENO);
    EXPECT_EQ(r.codigo, SALIDA_RESULTADOS);
    EXPECT_EQ(r.errores, "kalvex: no se puede borrar el resultados.txt de una corrida anterior.\n");
    EXPECT_EQ(r.salida, "");
}

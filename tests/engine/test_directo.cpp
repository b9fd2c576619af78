// The condenser's third attempt, its equations solved directly, and the evaporator's T4 from the
// superheating section's relation, on the real property tables: the answers against an
// independent solution in double precision (tools/condensador_directo.py, its output committed
// as condensador_directo.txt), the loops' equations at each answer, and whole runs.
#include "apoyo.h"
#include "directo.h"
#include "funciones.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Directo = ConTablasReales;

// A solution of the condenser's equations in condensador_directo.txt.
struct Solucion {
    double T2, T6, Lsat, Twc, mevap;
};

// The evaporator's superheating relation in condensador_directo.txt.
struct Superheating {
    bool raiz;
    double T4, Twi, DTmlsc, Mconde;
};

struct Independiente {
    // By the case's conditions as the file writes them ("T1 Pamb psig rot"), lowest T6 first.
    std::map<std::string, std::vector<Solucion>> condensador;
    // By "T1 Pamb psig level method mevap".
    std::map<std::string, Superheating> evaporador;
};

// Lines "condensador T1 Pamb psig rot | T2 T6 Lsat Twc mevap | ..." (one per solution) or
// "condensador T1 Pamb psig rot | sin solucion", and "evaporador T1 Pamb psig level method mevap
// | raiz (or sin raiz) | T4 Twi DTmlsc Mconde".
static Independiente independiente() {
    std::ifstream f(std::string(KALVEX_INDEPENDIENTE));
    EXPECT_TRUE(f) << KALVEX_INDEPENDIENTE;
    Independiente ind;
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') {
            continue;
        }
        std::vector<std::string> partes;
        for (size_t p = 0, q; p != std::string::npos; p = q == std::string::npos ? q : q + 3) {
            q = linea.find(" | ", p);
            partes.push_back(linea.substr(p, q == std::string::npos ? q : q - p));
        }
        std::string tipo = partes[0].substr(0, partes[0].find(' '));
        std::string caso = partes[0].substr(tipo.size() + 1);
        if (tipo == "condensador") {
            std::vector<Solucion>& v = ind.condensador[caso];
            Solucion s;
            std::istringstream n(partes[1]);
            if (n >> s.T2 >> s.T6 >> s.Lsat >> s.Twc >> s.mevap) {
                v.push_back(s);
            }
        } else {
            Superheating s;
            s.raiz = partes[1] == "raiz";
            std::istringstream n(partes[2]);
            EXPECT_TRUE(n >> s.T4 >> s.Twi >> s.DTmlsc >> s.Mconde) << linea;
            ind.evaporador[caso] = s;
        }
    }
    return ind;
}

// Which of the independent solutions (lowest T6 first) the third attempt gives for each case
// of the file, -1 for none, and why. A solution a few float steps above T1 is one no float
// state holds within the loops' tests: there the next one is the answer.
const struct {
    const char* caso;
    int solucion;
    const char* porque;
} ESPERADOS[] = {
    {"41.77 687.4 6 20.36", 0, "refused on a uniform grid: a branch 8.5e-5 K above T1"},
    {"47.89 728.49 6.3 5.4", 1,
     "refused on a uniform grid; the lowest lies 2.9e-6 K above T1, within a float step"},
    {"50 697.3 5 3", 0, "refused on a uniform grid: the wall 0.4 K below the boiling point"},
    {"70 697.3 10 3", 0, "refused on a uniform grid: a branch 5.8e-4 K above T1"},
    {"73.1 682.57 25.3 5.1", 0, "answered 17 K higher on a uniform grid"},
    {"25 697.3 10 30", 0, "answered on a uniform grid too"},
    {"35 697.3 10 30", 0, "answered on a uniform grid too"},
    {"25 697.3 10 20", 0, "answered on a uniform grid too"},
    {"30 697.3 25 27", 0, "answered on a uniform grid too"},
    {"40 697.3 40 27", 0, "answered on a uniform grid too"},
    {"60 697.3 20 6", 0, "answered 26 K higher on a uniform grid"},
    {"78 697.3 10 6", 0, "a branch 1.4e-4 K above T1, 18 float steps"},
    {"79 697.3 10 6", 1,
     "the lowest lies 7.1e-5 K above T1: from one float of T6 to the next the loops' test of "
     "T2 changes by more than its 0.001 K"},
    {"82 697.3 10 12", 0, "a branch 9.2e-5 K above T1, 12 float steps"},
    {"83 697.3 10 12", 1, "the lowest lies 3.8e-5 K above T1"},
    {"83 697.3 10 30", 0, "a branch 7.5e-4 K above T1"},
    {"92.5 697.3 15 21", 0, "near the tube's end, Lsat 1.09 m, in a band of Twc 0.5 K wide"},
    {"79.4444 779.49 1.32 27", -1,
     "T6 above 97.84 C: the condensate's Reynolds number takes the vapour's viscosity"},
    {"20 697.3 10 30", -1, "cold water at the rotameter's top"},
    {"22.5 697.3 25 30", -1, "cold water at the rotameter's top"},
};

// Each answer is the independent solution named in ESPERADOS, to what the float tables and
// model functions allow: on a branch within 1e-3 K above T1 the rounding of T6 - Twof in floats
// moves the float model's solution by up to 0.02 K in T2; elsewhere they agree to 0.002 K. Put
// back into the loops' own formulas the answer returns itself within their tolerances (0.005 K,
// 0.0001 m, 0.01 K, 0.001 K).
TEST_F(Directo, AnswersAreTheIndependentSolutionWithTheLowestT6) {
    Independiente ind = independiente();
    ASSERT_EQ(ind.condensador.size(), sizeof ESPERADOS / sizeof ESPERADOS[0]);
    for (const auto& k : ESPERADOS) {
        SCOPED_TRACE(std::string(k.caso) + ": " + k.porque);
        auto c = ind.condensador.find(k.caso);
        ASSERT_NE(c, ind.condensador.end());
        float t1, pamb, psig, rot;
        ASSERT_EQ(std::sscanf(k.caso, "%f %f %f %f", &t1, &pamb, &psig, &rot), 4);
        globales(t1, rot, psig, pamb);
        SolucionDirecta d = CONDENSADOR_DIRECTO();
        ASSERT_EQ(d.hallada, k.solucion >= 0);
        ASSERT_LT(k.solucion, (int)c->second.size());
        if (!d.hallada) {
            continue;
        }
        const Solucion& s = c->second[k.solucion];
        bool cerca_de_T1 = s.T6 - t1 < 1e-3;
        EXPECT_NEAR(d.T2, s.T2, cerca_de_T1 ? 0.02 : 0.002);
        EXPECT_NEAR(d.T6, s.T6, cerca_de_T1 ? 2e-5 : 0.002);
        EXPECT_NEAR(d.Lsat, s.Lsat, cerca_de_T1 ? 0.003 : 0.0002);
        EXPECT_NEAR(d.Twc, s.Twc, cerca_de_T1 ? 0.1 : 0.002);
        EXPECT_NEAR(d.mevap, s.mevap, (cerca_de_T1 ? 0.005 : 1e-4) * s.mevap);
        EXPECT_EQ(T2, d.T2);
        EXPECT_EQ(T6, d.T6);

        // The loops' formulas at the answer, evaluated here as the loops evaluate them.
        float Twof = PROM(T1, T6);
        float q = QCOND();
        float mevap = MEVAP(q);
        EXPECT_EQ(mevap, d.mevap);
        float qsec = QSEC(mevap), qsat = QSAT(mevap);
        float Ti = (float)(((double)T2 - T1) / 1.12 * (1.12 - d.Lsat) + T1);
        EXPECT_EQ(Ti, d.Ti);
        float dtmlose = DTMLOSE(qsec, d.Lsat, HOSEC(REOSESAT(Ti, T1), Ti, d.Twc, Twof));
        EXPECT_NEAR(TWOC(Ti, dtmlose, Twof, d.Twc), d.Twc, 0.005);
        float hisat = HISATC(mevap, d.Twc);
        EXPECT_NEAR(LSAT(qsat, hisat, d.Twc), d.Lsat, 1e-4);
        float hibec = HIBEC(hisat, d.Lsat, HISEC(REI(mevap, T6), d.Lsat, d.Twc, Twof));
        float dtmlise = DTMLISE(qsec, q, qsat, DTMLI(q, hibec, 1.12f), d.Twc);
        EXPECT_NEAR(TT6(dtmlise, d.Twc, Twof), T6, 0.01);
        float dtmlo = DTMLO(q, HOC(REOSESAT(T2, T1), T2, d.Twc, Twof));
        EXPECT_NEAR(TT2(qsat, qsec, q, dtmlo, dtmlose, d.Twc, Ti), T2, 0.001);
        // The differences the answer reports are these.
        EXPECT_NEAR(d.dif_T2, TT2(qsat, qsec, q, dtmlo, dtmlose, d.Twc, Ti) - (double)T2, 1e-9);
        // Physical: the wall between the water and the condensing temperature, the length
        // within the tube.
        EXPECT_LT(Ti, d.Twc);
        EXPECT_LT(d.Twc, TsatPamb);
        EXPECT_GT(d.Lsat, 0);
        EXPECT_LE(d.Lsat, 1.12f);
    }
}

const char OTRO_INTENTO[] = "Se calcula de nuevo el condensador desde otros valores de partida";
const char DIRECTO[] = "El condensador se resuelve directamente: ";

// The value printed after `etiqueta` from `desde` on in the trace.
static double valor(const std::string& traza, size_t desde, const std::string& etiqueta) {
    size_t p = traza.find(etiqueta, desde);
    EXPECT_NE(p, std::string::npos) << etiqueta;
    return p == std::string::npos ? NAN : std::atof(traza.c_str() + p + etiqueta.size());
}

// Field n (from 0) of a line of resultados.txt: its numbers are separated by tabs.
static double numero(const std::string& resultados, int linea, int n) {
    std::istringstream f(resultados);
    std::string l;
    for (int i = 0; i <= linea; ++i) {
        std::getline(f, l);
    }
    std::istringstream campos(l);
    double v = NAN;
    for (int i = 0; i <= n; ++i) {
        campos >> v;
    }
    return v;
}

// Runs that both iterative attempts fail: the trace says that the third answers, with what,
// then the evaporator runs from it and resultados.txt shows it.
TEST_F(Directo, RunsThatOnlyTheThirdAttemptAnswers) {
    struct {
        const char* pass;
        const char *T2, *T6; // as resultados.txt shows them
    } casos[] = {
        {"25 25 697.3 10 73 30 1 2", "29.72", "42.51"},
        {"35 25 697.3 10 73 30 0 2", "39.43", "44.25"},
        {"50 25 697.3 5 73 3 1 2", "58.73", "68.45"},
        {"73.1 25.3 682.57 25.3 27.5 5.1 1 2", "79.87", "73.10"},
    };
    for (auto k : casos) {
        SCOPED_TRACE(k.pass);
        Corrida c = correr_kalvex(k.pass);
        ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
        EXPECT_EQ(c.errores, "");
        size_t otro = c.salida.find(OTRO_INTENTO);
        size_t directo = c.salida.find(DIRECTO);
        size_t evap = c.salida.find("* CALCULO DEL EVAPORADOR *");
        ASSERT_NE(otro, std::string::npos);
        ASSERT_NE(directo, std::string::npos);
        ASSERT_NE(evap, std::string::npos);
        EXPECT_LT(otro, directo);
        EXPECT_LT(directo, evap);
        // The line names the answer, and the loops' differences at it are below their
        // tolerances.
        char t2[16], t6[16];
        std::snprintf(t2, sizeof t2, "%.2f", valor(c.salida, directo, "T2= "));
        std::snprintf(t6, sizeof t6, "%.2f", valor(c.salida, directo, "T6= "));
        EXPECT_STREQ(t2, k.T2);
        EXPECT_STREQ(t6, k.T6);
        size_t dif = c.salida.find("Diferencias de los lazos en la solucion:", directo);
        ASSERT_LT(dif, evap);
        EXPECT_LT(std::fabs(valor(c.salida, dif, "Twc= ")), 0.005);
        EXPECT_LT(std::fabs(valor(c.salida, dif, "Lsat= ")), 0.0001);
        EXPECT_LT(std::fabs(valor(c.salida, dif, "T6= ")), 0.01);
        EXPECT_LT(std::fabs(valor(c.salida, dif, "T2= ")), 0.001);
        std::string r = leer("resultados.txt");
        const std::string cabecera = "T6 (\xBA"
                                     "C)\r\n";
        std::string fila = r.substr(r.find(cabecera) + cabecera.size());
        fila = fila.substr(0, fila.find("\r\n"));
        EXPECT_EQ(fila.substr(0, fila.find('\t')), k.T2);
        EXPECT_EQ(fila.substr(fila.rfind('\t') + 1), k.T6);
    }
}

// A sweep of T1 from 74 to 83 ºC at 10 psig: every run answers, on the branch the condensate
// leaves within a fraction of a kelvin of T1 (by the loops at the lower T1, by the third attempt
// above), and leaves it for the next branch, some 10 K warmer, only once and only where the
// lowest branch has come within 1e-4 K of T1, a dozen float steps: from 79 ºC at reading 6 and
// 83 ºC at reading 12 (their independent solutions are in condensador_directo.txt).
TEST_F(Directo, SweepsOfT1StayOnTheLowestBranch) {
    const struct {
        int lectura;
        int deja; // the first T1 off the lowest branch; 0: none
    } barridos[] = {{6, 79}, {12, 83}, {20, 0}, {30, 0}};
    Independiente ind = independiente();
    for (auto b : barridos) {
        for (int t1 = 74; t1 <= 83; ++t1) {
            char pass[64];
            std::snprintf(pass, sizeof pass, "%d 25 697.3 10 73 %d 1 2", t1, b.lectura);
            SCOPED_TRACE(pass);
            Corrida c = correr_kalvex(pass);
            ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
            double T6 = numero(leer("resultados.txt"), 8, 4);
            bool abajo = b.deja == 0 || t1 < b.deja;
            if (abajo) {
                EXPECT_LT(T6 - t1, 0.1);
            } else {
                EXPECT_GT(T6 - t1, 5);
            }
            if (t1 == b.deja) {
                char caso[32];
                std::snprintf(caso, sizeof caso, "%d 697.3 10 %d", t1, b.lectura);
                auto s = ind.condensador.find(caso);
                ASSERT_NE(s, ind.condensador.end()) << caso;
                EXPECT_LT(s->second[0].T6 - t1, 1e-4) << caso;
                EXPECT_NEAR(T6, s->second[1].T6, 0.005) << caso;
            }
        }
    }
}

// The evaporator cases of condensador_directo.txt: the run that gives each case's vapour flow,
// and why it is there.
const struct {
    const char* caso;
    const char* pass;
    const char* porque;
} EVAPORADOR[] = {
    {"76.5 697.3 10 73 1 0.0063132", "76.5 25 697.3 10 73 20 1 2",
     "the loop steps over the root, 0.15 K below the wall"},
    {"37.5 697.3 5 73 1 0.0033539", "37.5 25 697.3 5 73 12 1 2",
     "the loop steps over the root, 0.007 K below the wall"},
    {"92.5 697.3 2 73 0 0.0007075", "92.5 25 697.3 2 73 9 0 2",
     "the literature equations; the loop steps over the root"},
    {"67.5 697.3 2 73 1 0.0062253", "67.5 25 697.3 2 73 21 1 2",
     "the root lies closer to the wall than a float step"},
    {"28 697.3 10 73 1 0.0169588", "28 25 697.3 10 73 30 1 2", "the loop converges"},
    {"25 745 10 73 1 0.0128701", "25 25 745 10 73 12 1 2",
     "DTmlsc negative at the wall: no superheating"},
};

// T4 is the root of the superheating section's relation below the inner wall, where the T4
// loop steps over it as where it converges; where the relation has none, T4 is the boiling
// point and the steam flow condensed carries no superheat. The trace says which.
TEST_F(Directo, T4IsTheSuperheatingRelationsRoot) {
    Independiente ind = independiente();
    ASSERT_EQ(ind.evaporador.size(), sizeof EVAPORADOR / sizeof EVAPORADOR[0]);
    for (const auto& k : EVAPORADOR) {
        SCOPED_TRACE(std::string(k.pass) + ": " + k.porque);
        auto e = ind.evaporador.find(k.caso);
        ASSERT_NE(e, ind.evaporador.end());
        Corrida c = correr_kalvex(k.pass);
        ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
        std::string r = leer("resultados.txt");
        // The same vapour flow as the case's.
        char me[16];
        std::snprintf(me, sizeof me, "%.7f", numero(r, 10, 1));
        EXPECT_EQ(std::string(k.caso).substr(std::string(k.caso).rfind(' ') + 1), me);
        size_t directo = c.salida.find("T4 se resuelve directamente: ");
        size_t sin_raiz = c.salida.find("T4 no tiene solucion por debajo de la pared interior");
        size_t fin = c.salida.find("mconde= ");
        EXPECT_NEAR(numero(r, 10, 0), e->second.Mconde, 1e-4 * e->second.Mconde);
        if (!e->second.raiz) {
            EXPECT_LT(sin_raiz, fin);
            EXPECT_EQ(directo, std::string::npos);
            EXPECT_EQ(numero(r, 8, 2), numero(r, 8, 1)); // T4 = T3 = TsatPamb
            continue;
        }
        EXPECT_EQ(sin_raiz, std::string::npos);
        // The T4 of the run's last pass, below its inner wall temperature.
        size_t ultima = c.salida.rfind("\t\tT4= ");
        double T4 = valor(c.salida, ultima, "\t\tT4= ");
        EXPECT_LT(T4, valor(c.salida, c.salida.rfind("Twical= "), "Twical= "));
        if (directo != std::string::npos) {
            // The answer, then the loop's pass at it.
            EXPECT_LT(directo, ultima);
            EXPECT_EQ(valor(c.salida, directo, "T4= "), T4);
            EXPECT_NEAR(T4, e->second.T4, 1e-3);
        } else {
            EXPECT_NEAR(T4, e->second.T4, 0.01); // the loop's own tolerance
        }
        EXPECT_NEAR(numero(r, 8, 2), T4, 0.005);
    }
}

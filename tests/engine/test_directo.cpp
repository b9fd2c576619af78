// The condenser's third attempt, its equations solved directly, and the evaporator's T4 from the
// superheating section's relation, on the real property tables: the answers against an
// independent solution in double precision (tools/condensador_directo.py, its output committed
// as condensador_directo.txt), the loops' equations at each answer, and whole runs.
#include "apoyo.h"
#include "directo.h"
#include "funciones.h"

#include <algorithm>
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
// of the file, -1 for none, and why. A solution a few float steps above T1 may be one no float
// state holds within the loops' tests: there the next one is the answer. `flotantes`: how many
// floats of T6 from the solution the state the loops accept lies, where that is more than the
// two that bracket it.
const struct {
    const char* caso;
    int solucion;
    const char* porque;
    int flotantes = 0;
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
     "the lowest lies 7.1e-5 K above T1, 9 floats of T6: at no float near it does a state meet "
     "the loops' tests (NoStateTheLoopsAcceptNearTheLowestSolution)"},
    {"80 697.3 10 6", 0,
     "3.4e-5 K above T1: the floats that bracket the sign change hold no state the loops "
     "accept, the float two below does",
     2},
    {"81 697.3 10 6", 0,
     "1.5e-5 K above T1, below the branch's first float with a state: no sign "
     "change of the T2 relation in floats, that first float is accepted"},
    {"82 697.3 10 12", 0, "a branch 9.2e-5 K above T1, 12 float steps"},
    {"83 697.3 10 12", 1, "the lowest lies 3.8e-5 K above T1, 5 floats: no state the loops accept"},
    {"84 697.3 10 12", 0,
     "1.4e-5 K above T1, below the branch's first float with a state, accepted only with T2 moved "
     "off the wall relation's root within the loops' test"},
    {"83 697.3 10 30", 0, "a branch 7.5e-4 K above T1"},
    {"92.5 697.3 15 21", 0, "near the tube's end, Lsat 1.09 m, in a band of Twc 0.5 K wide"},
    {"82.5 697.3 2 30", 0,
     "3.3 mm from the tube's end: the states lie between two columns of Twc, found by halving "
     "between one where the wall relation has no root and one where its zone is too long"},
    {"85 697.3 2 24", 0, "3.2 mm from the tube's end, likewise"},
    {"86.868 662.7 3.715 22.26", 0,
     "2.6 mm from the tube's end: at the floats that bracket the solution the wall's test "
     "holds only with Twc and T2 moved together"},
    {"95 697.3 10 3", 0,
     "2.6 mm from the tube's end: the branch lies wholly between two rows of T6 (0.07 K of T6 "
     "where the rows are 0.16 K apart)"},
    {"90 697.3 2 21", 0,
     "2.1 mm from the tube's end: in floats the T2 relation changes sign only past the "
     "branch's last row, between it and where the branch ends"},
    {"87.5 697.3 2 30", 0,
     "2.0 mm from the tube's end: the branch ends 7e-4 K of T6 after the solution, the T2 "
     "relation in floats still short of 0 there; a state the loops accept lies 2 floats below"},
    {"79.4444 779.49 1.32 27", -1,
     "T6 above 97.84 C: the condensate's Reynolds number takes the vapour's viscosity"},
    {"20 697.3 10 30", -1, "cold water at the rotameter's top"},
    {"22.5 697.3 25 30", -1, "cold water at the rotameter's top"},
};

// Each answer is the independent solution named in ESPERADOS, to what the float tables and
// model functions allow: on a branch within 1e-3 K above T1 the rounding of T6 - Twof in floats
// moves the float model's solution by up to 0.02 K in T2, and T2 changes by about 0.03 K from
// one float of T6 to the next there; elsewhere they agree to 0.002 K (T6 to 0.003 K within 5 mm
// of the tube's end). Put back into the loops' own formulas the answer returns itself within
// their tolerances (0.005 K, 0.0001 m, 0.01 K, 0.001 K).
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
        // A float of T6 above T1 (t1 a whole number of kelvin or a few decimals: every float
        // near it is as far from the next).
        const double paso = (double)std::nextafter(t1, INFINITY) - t1;
        const int lejos = std::max(k.flotantes - 1, 0); // floats beyond the two that bracket
        const double tol_T2 = cerca_de_T1 ? 0.02 + 0.12 * lejos : 0.002;
        EXPECT_NEAR(d.T2, s.T2, tol_T2);
        // Within 5 mm of the tube's end T6 in floats moves further from the solution.
        const bool al_final = s.Lsat > 1.115;
        EXPECT_NEAR(d.T6, s.T6, cerca_de_T1 ? 2e-5 + paso * lejos : al_final ? 0.003 : 0.002);
        EXPECT_NEAR(d.Lsat, s.Lsat, cerca_de_T1 ? 0.003 * (1 + lejos) : 0.0002);
        EXPECT_NEAR(d.Twc, s.Twc, cerca_de_T1 ? 0.1 + 0.2 * lejos : 0.002);
        // The vapour flow is the heat the water takes up over the latent heat: it follows T2 - T1.
        EXPECT_NEAR(d.mevap, s.mevap, tol_T2 / (s.T2 - t1) * s.mevap);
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

// A sweep of T1 from 74 to 86 ºC at 10 psig: every run answers, on the branch the condensate
// leaves within a fraction of a kelvin of T1 (by the loops at the lower T1, by the third attempt
// above), and off it, on the next branch some 10 K warmer, only where no float state near the
// lowest solution meets the loops' tests: at 79 ºC at reading 6 and 83 ºC at reading 12 (7.1e-5
// and 3.8e-5 K above T1; the closest state misses them by a fifth and by 3 %, see
// NoStateTheLoopsAcceptNearTheLowestSolution), and where the lowest solution lies within a
// float of T6 of T1 or has gone (from 82 ºC at reading 6, 85 at 12, 86 at 20). At 80, 81 and 84
// ºC the lowest branch is taken again (their independent solutions are in
// condensador_directo.txt).
TEST_F(Directo, SweepsOfT1StayOnTheLowestBranchWhereTheLoopsAcceptAState) {
    const struct {
        int lectura;
        std::vector<int> fuera; // the T1 off the lowest branch
    } barridos[] = {{6, {79, 82, 83, 84, 85, 86}}, {12, {83, 85, 86}}, {20, {86}}, {30, {}}};
    Independiente ind = independiente();
    for (const auto& b : barridos) {
        for (int t1 = 74; t1 <= 86; ++t1) {
            char pass[64];
            std::snprintf(pass, sizeof pass, "%d 25 697.3 10 73 %d 1 2", t1, b.lectura);
            SCOPED_TRACE(pass);
            Corrida c = correr_kalvex(pass);
            ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
            double T6 = numero(leer("resultados.txt"), 8, 4);
            bool fuera = std::find(b.fuera.begin(), b.fuera.end(), t1) != b.fuera.end();
            if (fuera) {
                EXPECT_GT(T6 - t1, 5);
            } else {
                EXPECT_LT(T6 - t1, 0.1);
            }
            char caso[32];
            std::snprintf(caso, sizeof caso, "%d 697.3 10 %d", t1, b.lectura);
            auto s = ind.condensador.find(caso);
            if (s != ind.condensador.end()) {
                EXPECT_NEAR(T6, s->second[fuera ? 1 : 0].T6, 0.005) << caso;
            }
        }
    }
}

// Near T1 the loops' differences change from one float of T6 to the next by more than their
// tolerances. At 79 ºC at reading 6 and 83 ºC at reading 12 no state (T6, Twc, T2) of floats
// near the lowest solution meets the loops' four tests (0.005 K on the wall, 0.0001 m on the
// length, 0.01 K on T6, 0.001 K on T2): at every float of T6 within 8 of it, over Twc and T2
// freely, the smallest of the largest of the four differences, each over its tolerance, is 1.2
// and 1.03. At 80 ºC at reading 6 the same search finds states within them (0.34), which the
// third attempt takes.
TEST_F(Directo, NoStateTheLoopsAcceptNearTheLowestSolution) {
    // The wall's, T6's and T2's differences over their tolerances at the globals T6, T2 and the
    // wall temperature Twc, the length from its relation (its own difference then 0); false
    // where the state is not physical or not finite.
    auto diferencias = [](float Twc, double d[3]) {
        float Twof = PROM(T1, T6);
        float q = QCOND();
        float mevap = MEVAP(q);
        float qsec = QSEC(mevap), qsat = QSAT(mevap);
        float hisat = HISATC(mevap, Twc);
        float Lsat = LSAT(qsat, hisat, Twc);
        float Ti = (float)(((double)T2 - T1) / 1.12 * (1.12 - Lsat) + T1);
        float dtmlose = DTMLOSE(qsec, Lsat, HOSEC(REOSESAT(Ti, T1), Ti, Twc, Twof));
        float hibec = HIBEC(hisat, Lsat, HISEC(REI(mevap, T6), Lsat, Twc, Twof));
        float dtmlise = DTMLISE(qsec, q, qsat, DTMLI(q, hibec, 1.12f), Twc);
        float dtmlo = DTMLO(q, HOC(REOSESAT(T2, T1), T2, Twc, Twof));
        d[0] = ((double)TWOC(Ti, dtmlose, Twof, Twc) - Twc) / 0.005;
        d[1] = ((double)TT6(dtmlise, Twc, Twof) - T6) / 0.01;
        d[2] = ((double)TT2(qsat, qsec, q, dtmlo, dtmlose, Twc, Ti) - T2) / 0.001;
        return T1 < T2 && Ti < Twc && Twc < TsatPamb && 0 < Lsat && Lsat <= 1.12f &&
               std::isfinite(d[0] + d[1] + d[2]);
    };
    // The largest of the three, at Twc and T2.
    auto margen = [&](double Twc, double t2) {
        double d[3];
        T2 = (float)t2;
        if (!diferencias((float)Twc, d)) {
            return (double)INFINITY;
        }
        return std::fmax(std::fabs(d[0]), std::fmax(std::fabs(d[1]), std::fabs(d[2])));
    };
    const struct {
        const char* caso;
        int lectura;
        double menor; // the smallest margin over the floats near the solution, to 1 %
    } casos[] = {
        {"79 697.3 10 6", 6, 1.205}, {"83 697.3 10 12", 12, 1.030}, {"80 697.3 10 6", 6, 0.336}};
    Independiente ind = independiente();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const Solucion& s = ind.condensador.at(k.caso)[0];
        globales((float)std::atof(k.caso), (float)k.lectura, 10);
        double menor = INFINITY;
        float t6 = (float)s.T6;
        for (int i = 0; i < 8; ++i) {
            t6 = std::nextafter(t6, 0.0f);
        }
        for (int i = 0; i <= 16; ++i, t6 = std::nextafter(t6, INFINITY)) {
            if (!(t6 > T1)) {
                continue;
            }
            T6 = t6;
            // The best of a grid of Twc and T2 around the solution.
            double w = s.Twc, t = s.T2, mejor = INFINITY;
            for (int a = -40; a <= 40; ++a) {
                for (int b = -40; b <= 40; ++b) {
                    double m = margen(s.Twc + a * 0.015, s.T2 + b * 0.005);
                    if (m < mejor) {
                        mejor = m;
                        w = s.Twc + a * 0.015;
                        t = s.T2 + b * 0.005;
                    }
                }
            }
            if (!std::isfinite(mejor)) {
                continue;
            }
            // From there, twice: the three differences as linear functions of Twc and T2, and
            // the point where the largest of them is least, by grids ever finer.
            for (int vez = 0; vez < 2; ++vez) {
                double d0[3], dw[3], dt[3];
                T2 = (float)t;
                diferencias((float)w, d0);
                diferencias((float)(w + 0.01), dw);
                T2 = (float)(t + 0.002);
                diferencias((float)w, dt);
                double x = 0, y = 0, lineal = INFINITY;
                for (double ancho = 0.5; ancho > 1e-7; ancho /= 10) {
                    const double cx = x, cy = y;
                    for (int a = -20; a <= 20; ++a) {
                        for (int b = -20; b <= 20; ++b) {
                            double u = cx + ancho * a / 20, v = cy + ancho * b / 100, m = 0;
                            for (int n = 0; n < 3; ++n) {
                                m = std::fmax(m, std::fabs(d0[n] + (dw[n] - d0[n]) * u / 0.01 +
                                                           (dt[n] - d0[n]) * v / 0.002));
                            }
                            if (m < lineal) {
                                lineal = m;
                                x = u;
                                y = v;
                            }
                        }
                    }
                }
                w += x;
                t += y;
            }
            // The floats around that point.
            float fw = (float)w, ft = (float)t;
            for (int a = 0; a < 10; ++a) {
                fw = std::nextafter(fw, 0.0f);
                ft = std::nextafter(ft, 0.0f);
            }
            for (float u = fw, a = 0; a <= 20; ++a, u = std::nextafter(u, INFINITY)) {
                for (float v = ft, b = 0; b <= 20; ++b, v = std::nextafter(v, INFINITY)) {
                    mejor = std::fmin(mejor, margen(u, v));
                }
            }
            menor = std::fmin(menor, mejor);
        }
        EXPECT_NEAR(menor, k.menor, 0.01 * k.menor);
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

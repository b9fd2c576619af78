// The condenser's third attempt, its equations solved directly, on the real property tables:
// its answers against an independent solution in double precision (tools/condensador_directo.py,
// its output committed as condensador_directo.txt), the loops' equations at each answer, and
// whole runs that the two iterative attempts cannot answer.
#include "apoyo.h"
#include "directo.h"
#include "funciones.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Directo = ConTablasReales;

// A case of the independent solution: its conditions and its lowest-T6 solution, if any.
struct CasoIndependiente {
    float t1, rot, psig;
    bool hay;
    double T2, T6, Lsat, Twc, mevap;
};

// The cases of condensador_directo.txt: "T1 rot psig | T2 T6 Lsat Twc mevap | residuals" per
// solution, lowest T6 first, or "T1 rot psig | sin solucion".
static std::vector<CasoIndependiente> casos_independientes() {
    std::ifstream f(std::string(KALVEX_INDEPENDIENTE));
    EXPECT_TRUE(f) << KALVEX_INDEPENDIENTE;
    std::vector<CasoIndependiente> casos;
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') {
            continue;
        }
        std::istringstream s(linea);
        CasoIndependiente c = {};
        std::string barra, resto;
        s >> c.t1 >> c.rot >> c.psig >> barra;
        if (!casos.empty() && casos.back().t1 == c.t1 && casos.back().rot == c.rot &&
            casos.back().psig == c.psig) {
            continue; // a second solution, with a longer condensing length
        }
        c.hay = (bool)(s >> c.T2 >> c.T6 >> c.Lsat >> c.Twc >> c.mevap);
        casos.push_back(c);
    }
    return casos;
}

// Each answer is the independent solution with the lowest T6, to what the float tables and
// model functions allow; put back into the loops' own formulas it returns itself far inside
// their tolerances (0.005 K, 0.0001 m, 0.01 K, 0.001 K); and where the independent solution
// finds none, there is none.
TEST_F(Directo, AnswersAreTheIndependentSolutionWithTheLowestT6) {
    std::vector<CasoIndependiente> casos = casos_independientes();
    ASSERT_GE(casos.size(), 5u);
    for (const CasoIndependiente& c : casos) {
        char nombre[64];
        std::snprintf(nombre, sizeof nombre, "T1 %g, rotameter %g, %g psig", c.t1, c.rot, c.psig);
        SCOPED_TRACE(nombre);
        globales(c.t1, c.rot, c.psig);
        SolucionDirecta d = CONDENSADOR_DIRECTO();
        ASSERT_EQ(d.hallada, c.hay);
        if (!c.hay) {
            continue;
        }
        EXPECT_NEAR(d.T2, c.T2, 0.002);
        EXPECT_NEAR(d.T6, c.T6, 0.002);
        EXPECT_NEAR(d.Lsat, c.Lsat, 0.0002);
        EXPECT_NEAR(d.Twc, c.Twc, 0.002);
        EXPECT_NEAR(d.mevap, c.mevap, 1e-6);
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
        EXPECT_NEAR(TWOC(Ti, dtmlose, Twof, d.Twc), d.Twc, 1e-4);
        float hisat = HISATC(mevap, d.Twc);
        EXPECT_NEAR(LSAT(qsat, hisat, d.Twc), d.Lsat, 1e-6);
        float hibec = HIBEC(hisat, d.Lsat, HISEC(REI(mevap, T6), d.Lsat, d.Twc, Twof));
        float dtmlise = DTMLISE(qsec, q, qsat, DTMLI(q, hibec, 1.12f), d.Twc);
        EXPECT_NEAR(TT6(dtmlise, d.Twc, Twof), T6, 1e-4);
        float dtmlo = DTMLO(q, HOC(REOSESAT(T2, T1), T2, d.Twc, Twof));
        EXPECT_NEAR(TT2(qsat, qsec, q, dtmlo, dtmlose, d.Twc, Ti), T2, 1e-4);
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

// Runs that both iterative attempts fail: the trace says that the third answers, with what,
// then the evaporator runs from it and resultados.txt shows it.
TEST_F(Directo, RunsThatOnlyTheThirdAttemptAnswers) {
    struct {
        const char* pass;
        const char *T2, *T6; // as resultados.txt shows them
    } casos[] = {
        {"25 25 697.3 10 73 30 1 2", "29.72", "42.51"},
        {"35 25 697.3 10 73 30 0 2", "39.43", "44.25"},
        {"25 25 697.3 10 73 20 1 2", "31.05", "34.36"},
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

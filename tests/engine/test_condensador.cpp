// The condenser's range of answers, on the real property tables: runs that the first attempt
// solves stay exactly as recorded; runs where it fails get an answer from the second attempt
// that satisfies the condenser's equations; runs with no physical answer fail plainly.
#include "apoyo.h"
#include "funciones.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using Condensador = ConTablasReales;

const char OTRO_INTENTO[] = "Se calcula de nuevo el condensador desde otros valores de partida";
const char SIN_SOLUCION[] =
    "kalvex: el condensador no tiene solucion fisica para estas condiciones.\n";

// Where the trace first differs from the recorded one: its line number and both lines; empty
// when they are equal.
static std::string primera_diferencia(const std::string& ahora, const std::string& grabada) {
    std::istringstream a(ahora), g(grabada);
    std::string la, lg;
    for (int n = 1;; ++n) {
        bool hay_a = (bool)std::getline(a, la), hay_g = (bool)std::getline(g, lg);
        if (!hay_a && !hay_g) {
            return ahora == grabada ? "" : "the line ends differ";
        }
        if (hay_a != hay_g || la != lg) {
            return "line " + std::to_string(n) + " is \"" + (hay_a ? la : "(end)") +
                   "\", recorded \"" + (hay_g ? lg : "(end)") + "\"";
        }
    }
}

// The inputs, traces and results files of grabadas/casos.txt, both methods among them.
TEST_F(Condensador, RecordedRunsAreUnchanged) {
    const std::string grabadas = std::string(KALVEX_GRABADAS) + "/";
    std::ifstream casos(grabadas + "casos.txt");
    ASSERT_TRUE(casos) << "grabadas/casos.txt";
    std::string linea;
    int n = 0;
    while (std::getline(casos, linea)) {
        if (linea.empty() || linea[0] == '#') {
            continue;
        }
        std::istringstream campos(linea);
        std::string pass, traza, archivo;
        ASSERT_TRUE(std::getline(campos, pass, '\t') && std::getline(campos, traza, '\t') &&
                    std::getline(campos, archivo))
            << linea;
        Corrida c = correr_kalvex((pass + "\r\n").c_str());
        ASSERT_EQ(c.codigo, SALIDA_BIEN) << pass << ": " << c.errores;
        EXPECT_EQ(c.errores, "") << pass;
        EXPECT_EQ(primera_diferencia(c.salida, leer(grabadas + traza)), "")
            << pass << ": the trace differs from the recorded one";
        EXPECT_EQ(leer("resultados.txt"), leer(grabadas + archivo)) << pass;
        ++n;
    }
    EXPECT_GT(n, 0);
}

// The value printed after the last occurrence of `etiqueta` before `fin` in the trace.
static double ultimo(const std::string& traza, size_t fin, const std::string& etiqueta) {
    size_t p = traza.rfind(etiqueta, fin);
    EXPECT_NE(p, std::string::npos) << etiqueta;
    return p == std::string::npos ? NAN : std::atof(traza.c_str() + p + etiqueta.size());
}

// Where the condenser stage has no answer from its first start values, the second attempt finds
// one; put back into the condenser's equations, the answer returns itself.
TEST_F(Condensador, SecondAttemptAnswersWithAFixedPointOfTheEquations) {
    struct {
        float t1, rot, psig;
        int metodo;
    } casos[] = {{40, 12, 10, 1}, {40, 12, 10, 0}, {50, 30, 10, 1}, {65, 21, 25, 0}};
    for (auto k : casos) {
        char pass[64];
        std::snprintf(pass, sizeof pass, "%g 25 697.3 %g 73 %g %d 2", k.t1, k.psig, k.rot,
                      k.metodo);
        SCOPED_TRACE(pass);
        Corrida c = correr_kalvex(pass);
        ASSERT_EQ(c.codigo, SALIDA_BIEN) << c.errores;
        EXPECT_EQ(c.errores, "");
        size_t otro = c.salida.find(OTRO_INTENTO);
        ASSERT_NE(otro, std::string::npos);
        size_t evap = c.salida.find("* CALCULO DEL EVAPORADOR *");
        ASSERT_NE(evap, std::string::npos);
        EXPECT_LT(otro, evap);
        // The second attempt starts just above the inlet.
        char inicio[64];
        std::snprintf(inicio, sizeof inicio, "\n\n T2= %f\n T6= %f\n", k.t1 + 0.5,
                      (float)(k.t1 + 0.001));
        EXPECT_EQ(c.salida.find(inicio, otro), otro + std::strlen(OTRO_INTENTO));

        globales(k.t1, k.rot, k.psig);
        T2 = (float)ultimo(c.salida, evap, "\n T2= ");
        T6 = (float)ultimo(c.salida, evap, "\n T6= ");
        float Twc = (float)ultimo(c.salida, evap, "Twc cal= ");
        float Lsat = (float)ultimo(c.salida, evap, "\tLsatcal=");
        EXPECT_LT(T1, T2);
        EXPECT_LT(T2, TsatPamb);
        EXPECT_LT(T1, T6);
        EXPECT_LT(T6, TsatPamb);
        if (k.t1 == 40) {
            EXPECT_LT(T6, T2);
        }
        EXPECT_GT(Lsat, 0);
        EXPECT_LE(Lsat, 1.12f);
        // The results file shows this answer.
        char t2[16], t6[16];
        std::snprintf(t2, sizeof t2, "%.2f", T2);
        std::snprintf(t6, sizeof t6, "%.2f", T6);
        std::string r = leer("resultados.txt");
        const std::string cabecera = "T6 (\xBA"
                                     "C)\r\n";
        std::string fila = r.substr(r.find(cabecera) + cabecera.size());
        fila = fila.substr(0, fila.find("\r\n"));
        EXPECT_EQ(fila.substr(0, fila.find('\t')), t2);
        EXPECT_EQ(fila.substr(fila.rfind('\t') + 1), t6);

        // The four loops' equations at the answer.
        float Twof = PROM(T1, T6);
        float Ti = (float)(((double)T2 - T1) / 1.12 * (1.12 - Lsat) + T1);
        float mevap = MEVAP(QCOND());
        float qsec = QSEC(mevap);
        float dtmlose = DTMLOSE(qsec, Lsat, HOSEC(REOSESAT(Ti, T1), Ti, Twc, Twof));
        EXPECT_NEAR(TWOC(Ti, dtmlose, Twof, Twc), Twc, 0.005);
        float qsat = QSAT(mevap);
        float hisat = HISATC(mevap, Twc);
        EXPECT_NEAR(LSAT(qsat, hisat, Twc), Lsat, 0.0001);
        float q = QCOND();
        float hibec = HIBEC(hisat, Lsat, HISEC(REI(mevap, T6), Lsat, Twc, Twof));
        float dtmlise = DTMLISE(qsec, q, qsat, DTMLI(q, hibec, 1.12f), Twc);
        EXPECT_NEAR(TT6(dtmlise, Twc, Twof), T6, 0.01);
        float dtmlo = DTMLO(q, HOC(REOSESAT(T2, T1), T2, Twc, Twof));
        EXPECT_NEAR(TT2(qsat, qsec, q, dtmlo, dtmlose, Twc, Ti), T2, 0.001);
    }
}

TEST_F(Condensador, NoPhysicalSolutionFailsPlainly) {
    for (const char* pass :
         {"20 25 697.3 10 73 30 1 2", "22.5 25 697.3 25 73 30 1 2", "22.5 25 697.3 25 73 30 0 2"}) {
        Corrida c = correr_kalvex(pass);
        EXPECT_EQ(c.codigo, SALIDA_SIN_SOLUCION) << pass;
        EXPECT_EQ(c.errores, SIN_SOLUCION) << pass;
        EXPECT_NE(c.salida.find(OTRO_INTENTO), std::string::npos) << pass;
        EXPECT_EQ(c.salida.find("CALCULO DEL EVAPORADOR"), std::string::npos) << pass;
        EXPECT_FALSE(existe("resultados.txt")) << pass;
    }
}

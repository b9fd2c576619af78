// Model functions at tabulated keys of the fixture tables, and the loops' end-of-pass test.
#include "apoyo.h"
#include "funciones.h"

#include <cmath>
#include <limits>

using Funciones = EnDirectorio;

// bd.txt at 30 ºC: density, specific heat, viscosity, conductivity, Prandtl number.
const double RHO30 = 995.829, CP30 = 4178.94, MU30 = 0.000797214, K30 = 0.614615, PR30 = 5.42048;

TEST_F(Funciones, CondenserHeatAndVapourFlowByHand) {
    T1 = 20;
    T2 = 40; // mean 30
    Qrot = 0.001f;
    EXPECT_FLOAT_EQ(QCOND(), (float)(20 * CP30 * 998.388 * 0.001));
    // With the condensate leaving at the condensing temperature all the heat is latent.
    Pamb = 1.01418f;
    TsatPamb = T6 = 100;
    EXPECT_FLOAT_EQ(MEVAP(1000), (float)(1000 / 2.25647e6));
    EXPECT_EQ(QSEC(0.01f), 0);
}

TEST_F(Funciones, ShellReynoldsNumberTakesDensityAtInletAndViscosityAtMean) {
    T1 = 20;
    Qrot = 0.001f;
    float re = REOSESAT(25, 35); // viscosity at 30, density at 20
    EXPECT_FLOAT_EQ(re,
                    (float)(998.388 * 0.001 * 1.371703416276774 / (MU30 * 0.08309660800000002)));
    EXPECT_EQ(REOSESAT(35, 25), re);
}

TEST_F(Funciones, ShellCoefficientByHand) {
    T1 = 30;
    Pop = 1;
    // Water and wall at 30 ºC: the viscosity ratio is 1.
    EXPECT_FLOAT_EQ(
        HOSEC(20000, 30, 30, 30),
        (float)(K30 * 7.959 / 4.3203257205567684 * std::pow(20000, 0.5698) * std::pow(PR30, -0.8)));
    EXPECT_FLOAT_EQ(HOC(20000, 30, 30, 30),
                    (float)(K30 * 6.0904 / 4.3203257205567684 * std::pow(20000, 0.4925) *
                            std::pow(PR30, 0.33333)));
}

// Pop chooses the constant set and nothing else. The float nearest 1.56512 lies below the
// double 1.56512, so it still takes the low-pressure set; the next float takes the other.
TEST_F(Funciones, PressureThresholdComparesTheFloatWithTheDouble) {
    T1 = 30;
    for (auto f : {HOSEC, HOC}) {
        Pop = 1;
        float baja = f(20000, 32, 50, 40);
        Pop = 2;
        float alta = f(20000, 32, 50, 40);
        ASSERT_NE(baja, alta);
        Pop = 1.56512f;
        EXPECT_EQ(f(20000, 32, 50, 40), baja);
        Pop = std::nextafter(1.56512f, 2.0f);
        EXPECT_EQ(f(20000, 32, 50, 40), alta);
    }
}

TEST_F(Funciones, TubeReynoldsNumberChoosesItsViscosity) {
    struct {
        float T, Tsat;
        int codigo;
    } casos[] = {
        {97.84f, 100, 8}, // at the threshold: liquid
        {100, 100, 9},    // at the boiling point above the threshold: saturated liquid
        {105, 100, 7},    // elsewhere above the threshold: vapour
        {95, 95, 8},      // at a boiling point below the threshold: liquid
    };
    for (auto c : casos) {
        TsatPamb = c.Tsat;
        float mu = BUSCAR(c.codigo, PROM(c.Tsat, c.T));
        EXPECT_EQ(REI(0.01f, c.T), (float)(4 * 0.01f / (mu * 1.26423971582268)))
            << "T " << c.T << " Tsat " << c.Tsat;
    }
}

TEST_F(Funciones, SinglePhaseCoefficientCases) {
    TsatPamb = 100;
    const float Lse = 0.5f, Twi = 110;
    struct {
        float Re, T;
        bool vapor, laminar;
    } casos[] = {
        {1000, 50, false, true},  {5000, 50, false, false}, {1000, 120, true, true},
        {5000, 120, true, false}, {2100, 50, false, true}, // 2100 exactly: laminar
    };
    for (auto c : casos) {
        float Tb = PROM(c.T, TsatPamb);
        double k = BUSCAR(c.vapor ? 12 : 10, Tb), Pr = BUSCAR(c.vapor ? 18 : 17, Tb);
        double visc =
            std::pow((double)BUSCAR(c.vapor ? 7 : 8, Tb) / BUSCAR(c.vapor ? 7 : 8, Twi), 0.14);
        double h = c.laminar
                       ? k * 1.86 / 0.02118 * std::pow(Pr * c.Re * 0.02118 / Lse, 0.33333) * visc
                       : k * 0.116 / 0.02118 * (std::pow(c.Re, 0.67) - 125) * std::pow(Pr, 0.33) *
                             (std::pow(Lse / 0.02118, -0.67) + 1) * visc;
        EXPECT_FLOAT_EQ(HISEE(c.Re, Lse, Twi, c.T), (float)h) << "Re " << c.Re << " T " << c.T;
    }
}

TEST_F(Funciones, WeightedCoefficientsAtTheirEnds) {
    EXPECT_FLOAT_EQ(HIBEC(3000, 1.12f, 500), 3000);
    EXPECT_FLOAT_EQ(HIBEC(3000, 0, 500), 500);
    EXPECT_FLOAT_EQ(HIBE(800, 5000, 123, 0.47f, 1.0f), HIBE(800, 5000, 9999, 0.47f, 1.0f));
    EXPECT_FLOAT_EQ(HIBE(800, 5000, 123, 0, 0), 123);
    EXPECT_FLOAT_EQ(DTMLOSE(1000, 0, 200), DTMLO(1000, 200));
}

TEST_F(Funciones, TemperatureEstimatesKeepThePreviousOneWhenEndDifferencesAreEqual) {
    T1 = 25;
    TsatPamb = 97;
    EXPECT_FLOAT_EQ(TWOC(30, 5, 27, 32), 32); // Twc - Ti == Twf - T1
    T6 = 31;
    EXPECT_FLOAT_EQ(TT6(5, 90, 24), 31); // TsatPamb - Tc == T6 - Tf
    T2 = 33;
    EXPECT_FLOAT_EQ(TT2(1000, 200, 1500, 4, 3, 60, 33), 33);
}

TEST_F(Funciones, OutletTemperaturePrintsItsFragmentFirst) {
    TsatPamb = 97.5f;
    T4 = 98;
    ::testing::internal::CaptureStdout();
    float t = TT4(110, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\t\tT4= 98.000000\t");
    EXPECT_EQ(t, 97.5f);
}

TEST(Prueba, TheToleranceMetExactlyDoesNotEndTheLoop) {
    int pasadas = 0, total = 0;
    EXPECT_EQ(PRUEBA(0.01, 0.01, pasadas, total, TOPES_CONDENSADOR), REPITE);
    EXPECT_EQ(PRUEBA(-0.01, 0.01, pasadas, total, TOPES_CONDENSADOR), REPITE);
    EXPECT_EQ(PRUEBA(0.00999, 0.01, pasadas, total, TOPES_CONDENSADOR), TERMINA);
    EXPECT_EQ(PRUEBA(-0.00999, 0.01, pasadas, total, TOPES_CONDENSADOR), TERMINA);
    EXPECT_EQ(pasadas, 4);
    EXPECT_EQ(total, 4);
}

TEST(Prueba, NotANumberAndTheBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Topes topes = {10, 25};
    int pasadas = 0, total = 0;
    EXPECT_EQ(PRUEBA(nan, 0.01, pasadas, total, topes), NO_NUMERO);
    // Only counted: the loop goes on whatever the difference is, up to the bounds.
    EXPECT_EQ(PRUEBA(nan, 0.01, pasadas, total, topes, true), REPITE);
    EXPECT_EQ(PRUEBA(0, 0.01, pasadas, total, topes, true), REPITE);
    pasadas = 9;
    EXPECT_EQ(PRUEBA(1, 0.01, pasadas, total, topes), TOPE_LAZO); // the 10th pass of the loop
    pasadas = 0;
    total = 23;
    EXPECT_EQ(PRUEBA(1, 0.01, pasadas, total, topes), REPITE);
    EXPECT_EQ(PRUEBA(1, 0.01, pasadas, total, topes), TOPE_TOTAL); // the 25th of the group
    // A loop that ends at its last pass has converged.
    pasadas = 9;
    EXPECT_EQ(PRUEBA(0, 0.01, pasadas, total, topes), TERMINA);
}

TEST(SigueEvaporadorDeathTest, EndsTheRunOnNotANumberOrABound) {
    int pasadas = 0;
    pasadas_evaporador = 0;
    EXPECT_TRUE(SIGUE_EVAPORADOR(1, 0.01, pasadas, "T4"));
    EXPECT_FALSE(SIGUE_EVAPORADOR(0, 0.01, pasadas, "T4"));
    EXPECT_EXIT(SIGUE_EVAPORADOR(std::numeric_limits<double>::quiet_NaN(), 0.01, pasadas, "Twi"),
                ::testing::ExitedWithCode(SALIDA_NO_NUMERO), "^kalvex: el lazo de Twi .*\n$");
    pasadas = TOPES_EVAPORADOR.lazo - 1;
    EXPECT_EXIT(SIGUE_EVAPORADOR(1, 0.01, pasadas, "Lse"),
                ::testing::ExitedWithCode(SALIDA_PASADAS), "^kalvex: el lazo de Lse no converge");
    pasadas = 0;
    pasadas_evaporador = TOPES_EVAPORADOR.total - 1;
    EXPECT_EXIT(SIGUE_EVAPORADOR(1, 0.01, pasadas, "T4"), ::testing::ExitedWithCode(SALIDA_PASADAS),
                "^kalvex: la corrida no converge.*T4");
}

// Model functions at tabulated keys of the fixture tables, and the loops' end-of-pass test.
#include "apoyo.h"
#include "funciones.h"

#include <cmath>
#include <limits>

using Funciones = EnDirectorio;

// Relative closeness, for values worked out by hand to seven significant digits.
static ::testing::AssertionResult cerca(double valor, double esperado) {
    if (std::fabs(valor - esperado) <= 2e-6 * std::fabs(esperado)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << valor << " is not " << esperado;
}

// Worked by hand from the fixture tables: bd.txt at 30 ºC (mean of 20 and 40) cp 4178.94
// J/(kg·K), at 20 ºC density 998.388 kg/m³; bd2.txt at 1.01418 bar latent heat 2.25647e6 J/kg.
TEST_F(Funciones, CondenserHeatAndVapourFlowByHand) {
    T1 = 20;
    T2 = 40;
    Qrot = 0.001f;
    // 20 K × 4178.94 × 998.388 × 0.001 m³/s
    EXPECT_TRUE(cerca(QCOND(), 83444.07));
    // With the condensate leaving at the condensing temperature all the heat is latent:
    // 1000 W / 2.25647e6 J/kg.
    Pamb = 1.01418f;
    TsatPamb = T6 = 100;
    EXPECT_TRUE(cerca(MEVAP(1000), 0.0004431701));
    EXPECT_EQ(QSEC(0.01f), 0);
}

TEST_F(Funciones, ShellReynoldsNumberTakesDensityAtInletAndViscosityAtMean) {
    T1 = 20;
    Qrot = 0.001f;
    // Density at 20 ºC, 998.388 kg/m³; viscosity at 30 ºC, 0.000797214 Pa·s:
    // 998.388 × 0.001 × 1.371703416276774 / (0.000797214 × 0.08309660800000002).
    float re = REOSESAT(25, 35);
    EXPECT_TRUE(cerca(re, 20672.9));
    EXPECT_EQ(REOSESAT(35, 25), re);
}

// Water and wall at 30 ºC, so that the viscosity ratio is 1: k 0.614615 W/(m·K), Pr 5.42048.
TEST_F(Funciones, ShellCoefficientByHand) {
    T1 = 30;
    Pop = 1;
    // 0.614615 × 7.959 / 4.3203257205567684 × 20000^0.5698 × 5.42048^-0.8
    EXPECT_TRUE(cerca(HOSEC(20000, 30, 30, 30), 82.68789));
    // 0.614615 × 6.0904 / 4.3203257205567684 × 20000^0.4925 × 5.42048^0.33333
    EXPECT_TRUE(cerca(HOC(20000, 30, 30, 30), 199.8327));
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

// Sections 0.5 m long, boiling point 100 ºC. Liquid at T = 60 ºC: bulk 80 ºC (k 0.667224,
// Pr 2.22653, mu 0.000354165), wall at 110 ºC (mu 0.000254708), viscosity factor 1.047232.
// Vapour at T = 120 ºC: bulk 110 ºC (k 0.0253142, Pr 1.00246, mu 1.26387e-05), wall at 130 ºC
// (mu 1.34163e-05), factor 0.9916759. Laminar: (k × 1.86 / 0.02118) × (Pr Re 0.02118 / 0.5)^0.33333
// × factor; transition: (k × 0.116 / 0.02118) × (Re^0.67 − 125) × Pr^0.33 × ((0.5 / 0.02118)^−0.67
// + 1) × factor, where Re^0.67 − 125 = 175.8222 at Re 5000 and the length term is 1.120243.
TEST_F(Funciones, SinglePhaseCoefficientCases) {
    TsatPamb = 100;
    struct {
        float Re, T, Twi;
        double h; // W/(m²·K)
    } casos[] = {
        {1000, 60, 110, 58.59474 * 4.551853 * 1.047232},  // laminar liquid
        {2100, 60, 110, 58.59474 * 5.828994 * 1.047232},  // 2100 exactly: laminar
        {5000, 60, 110, 981.6349},                        // transition liquid
        {1000, 120, 130, 2.22306 * 3.488742 * 0.9916759}, // laminar vapour
        {5000, 120, 130, 27.10218},                       // transition vapour
    };
    for (auto c : casos) {
        EXPECT_TRUE(cerca(HISEE(c.Re, 0.5f, c.Twi, c.T), c.h)) << "Re " << c.Re << " T " << c.T;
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

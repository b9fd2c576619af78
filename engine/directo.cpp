// The condenser stage solved directly: see directo.h.
//
// The four relations of the stage, in the unknowns T2, T6, the condensing length Lsat and the
// wall temperature Twc, are those the loops iterate (the model functions of funciones.h), but
// written as the log-mean relations they stand for, not in the fixed-point form TWOC, TT6 and
// TT2 take: that form also holds where the two end differences of a log-mean are equal, where
// the relation itself does not.
//
//   wall    LMTD(Twc - Ti, Twof - T1) = DTmlose
//   length  Lsat = LSAT(qsat, HISATC(mevap, Twc), Twc)
//   T6      LMTD(TsatPamb - Twc, T6 - Twof) = DTmlise
//   T2      LMTD(Twc - Ti, Twc - T2) = qsat / (qcond / DTmlo - qsec / DTmlose)
//
// The search runs over T6 and Twc. At a given T6 and Twc the length relation gives Lsat outright
// and the wall relation falls as T2 rises (more heat, a longer condensing zone, a larger film
// difference), so T2 is found by bisection. That leaves the T6 relation and the T2 relation in
// the (T6, Twc) plane: the zero curve of the first is found by a scan in Twc at each T6 of a
// grid, refined by bisection, and the sign changes of the second along each branch of that
// curve, refined by bisection in T6, are the solutions. Each unknown is searched in double and
// handed to the model functions as the float they take; the bisections end where neighbouring
// floats bracket the root.
#include "directo.h"
#include "funciones.h"

#include <cmath>

namespace {

// The grid of the search: T6 and Twc over (T1, TsatPamb).
const int PUNTOS_T6 = 32;
const int PUNTOS_TWC = 32;
// Halvings of the bracket of T2 while the curve is looked for; the answer takes them all.
const int PASOS_BUSQUEDA = 16;
const int PASOS_TODOS = 60;

// Log-mean of two temperature differences of one sign, K; NaN otherwise.
double LMTD(double a, double b) {
    if (!((a > 0 && b > 0) || (a < 0 && b < 0))) {
        return NAN;
    }
    if (std::fabs(a - b) <= 1e-12 * std::fabs(a)) {
        return (a + b) / 2;
    }
    return (a - b) / std::log(a / b);
}

// The stage at the globals T2 and T6 and a wall temperature Twc.
struct Estado {
    float Twc, Lsat, Ti, Twof, qcond, mevap, qsat, qsec, hisatc, DTmlose, DTmlise, DTmlo;
    double pared, r6, r2; // residuals of the wall, T6 and T2 relations, K
};

// The wall relation: the length from the length relation, then the subcooling zone's outer
// film. Minus infinity when the length reaches the tube's end (T2 too high).
double PARED(float Twc, Estado& e) {
    e.Twc = Twc;
    e.qcond = QCOND();
    e.mevap = MEVAP(e.qcond);
    e.qsat = QSAT(e.mevap);
    e.hisatc = HISATC(e.mevap, Twc);
    e.Lsat = LSAT(e.qsat, e.hisatc, Twc);
    if (!(e.Lsat < L_COND)) {
        e.pared = e.Lsat >= L_COND ? -INFINITY : NAN;
        return e.pared;
    }
    e.Twof = PROM(T1, T6);
    e.Ti = (float)(((double)T2 - T1) / L_COND * (L_COND - e.Lsat) + T1);
    float Phosec = HOSEC(REOSESAT(e.Ti, T1), e.Ti, Twc, e.Twof);
    e.qsec = QSEC(e.mevap);
    e.DTmlose = DTMLOSE(e.qsec, e.Lsat, Phosec);
    e.pared = LMTD((double)Twc - e.Ti, (double)e.Twof - T1) - e.DTmlose;
    return e.pared;
}

// The T6 and T2 relations at the state of PARED.
void RESTO(Estado& e) {
    float Phisec = HISEC(REI(e.mevap, T6), e.Lsat, e.Twc, e.Twof);
    float Phibec = HIBEC(e.hisatc, e.Lsat, Phisec);
    float PDTmlbc = DTMLI(e.qcond, Phibec, (float)L_COND);
    e.DTmlise = DTMLISE(e.qsec, e.qcond, e.qsat, PDTmlbc, e.Twc);
    e.r6 = LMTD((double)TsatPamb - e.Twc, (double)T6 - e.Twof) - e.DTmlise;
    float Phoc = HOC(REOSESAT(T2, T1), T2, e.Twc, e.Twof);
    e.DTmlo = DTMLO(e.qcond, Phoc);
    // The film difference of the condensing zone: the factor of TT2.
    double DTsat = e.qsat / ((double)e.qcond / e.DTmlo - (double)e.qsec / e.DTmlose);
    e.r2 = LMTD((double)e.Twc - e.Ti, (double)e.Twc - T2) - DTsat;
}

// True while a bisection between a and b can still go on: its midpoint, as the float the model
// functions take, is neither end.
bool PARTIBLE(double a, double b) {
    float m = (float)((a + b) / 2);
    return m != (float)a && m != (float)b;
}

// Sets the global T2 where the wall relation holds at the global T6 and the wall temperature
// Twc, after at most `pasos` halvings, and e to the stage there with the T6 and T2 relations.
// False when the relation has no root for T2 between T1 and Twc.
bool T2_DE_PARED(float Twc, int pasos, Estado& e) {
    double a = T1, b = Twc;
    T2 = (float)b;
    if (!(PARED(Twc, e) < 0)) {
        return false;
    }
    T2 = (float)a;
    if (!(PARED(Twc, e) > 0)) {
        return false;
    }
    for (int i = 0; i < pasos && PARTIBLE(a, b); ++i) {
        double m = (a + b) / 2;
        T2 = (float)m;
        double w = PARED(Twc, e);
        if (std::isnan(w)) {
            return false;
        }
        (w > 0 ? a : b) = m;
    }
    T2 = (float)((a + b) / 2);
    PARED(Twc, e);
    if (!std::isfinite(e.pared)) {
        return false;
    }
    RESTO(e);
    return true;
}

// The T6 relation at T6 and Twc; NaN where there is no state.
double R6(float t6, float Twc, int pasos, Estado& e) {
    T6 = t6;
    if (!T2_DE_PARED(Twc, pasos, e)) {
        return NAN;
    }
    return e.r6;
}

// A point of the zero curve of the T6 relation.
struct Punto {
    float T6, Twc;
    double r2; // the T2 relation there
};

// The root in Twc of the T6 relation at t6 between a and b, where it changes sign; false
// otherwise.
bool RAIZ_R6(float t6, double a, double b, int pasos, Punto& p, Estado& e) {
    double fa = R6(t6, (float)a, pasos, e);
    double fb = R6(t6, (float)b, pasos, e);
    if (!(fa * fb < 0)) {
        return false;
    }
    while (PARTIBLE(a, b)) {
        double m = (a + b) / 2;
        double fm = R6(t6, (float)m, pasos, e);
        if (std::isnan(fm)) {
            return false;
        }
        if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    p.T6 = t6;
    p.Twc = (float)(std::fabs(fa) < std::fabs(fb) ? a : b);
    if (std::isnan(R6(t6, p.Twc, pasos, e))) {
        return false;
    }
    p.r2 = e.r2;
    return true;
}

// The roots of the T6 relation at t6 over Twc from a to b, by a scan of n steps, T2 settled
// by `pasos` halvings.
int RAICES_R6(float t6, double a, double b, int n, int pasos, Punto* raices, int max, Estado& e) {
    int k = 0;
    double x0 = a, f0 = R6(t6, (float)a, pasos, e);
    for (int i = 1; i <= n && k < max; ++i) {
        double x1 = a + (b - a) * i / n;
        double f1 = R6(t6, (float)x1, pasos, e);
        if (f0 * f1 < 0 && RAIZ_R6(t6, x0, x1, pasos, raices[k], e)) {
            ++k;
        }
        x0 = x1;
        f0 = f1;
    }
    return k;
}

// The point of the curve at t6 on the branch that passes between Twc wa and wb, looked for
// within `ancho` beyond them.
bool EN_LA_RAMA(float t6, double wa, double wb, double ancho, Punto& p, Estado& e) {
    double a = std::fmin(wa, wb) - ancho, b = std::fmax(wa, wb) + ancho;
    if (RAIZ_R6(t6, a, b, PASOS_TODOS, p, e)) {
        return true;
    }
    Punto raices[4];
    int n = RAICES_R6(t6, a, b, 8, PASOS_TODOS, raices, 4, e);
    double medio = (wa + wb) / 2;
    for (int i = 0; i < n; ++i) {
        if (i == 0 || std::fabs(raices[i].Twc - medio) < std::fabs(p.Twc - medio)) {
            p = raices[i];
        }
    }
    return n > 0;
}

// The solution between two points of one branch whose T2 relations differ in sign.
bool REFINAR(Punto a, Punto b, double ancho, Punto& s, Estado& e) {
    while (PARTIBLE(a.T6, b.T6)) {
        Punto m;
        if (!EN_LA_RAMA((float)(((double)a.T6 + b.T6) / 2), a.Twc, b.Twc, ancho, m, e)) {
            return false;
        }
        ((m.r2 < 0) == (a.r2 < 0) ? a : b) = m;
        ancho = std::fabs((double)b.Twc - a.Twc) + 1e-3;
    }
    s = std::fabs(a.r2) < std::fabs(b.r2) ? a : b;
    return true;
}

// What the loops would test at the state e: each formula's new value less the value put in.
void DIFERENCIAS(const Estado& e, SolucionDirecta& sol) {
    sol.dif_Twc = (double)TWOC(e.Ti, e.DTmlose, e.Twof, e.Twc) - e.Twc;
    sol.dif_Lsat = (double)LSAT(e.qsat, e.hisatc, e.Twc) - e.Lsat;
    sol.dif_T6 = (double)TT6(e.DTmlise, e.Twc, e.Twof) - T6;
    sol.dif_T2 = (double)TT2(e.qsat, e.qsec, e.qcond, e.DTmlo, e.DTmlose, e.Twc, e.Ti) - T2;
}

// The whole state of the stage at a point of the curve, with every relation settled as
// closely as floats allow, in e and sol; true when it is physical and the loops' own tests
// would end there (differences below 0.005 K, 0.0001 m, 0.01 K and 0.001 K). A sign change of
// the T2 relation can also be a pole, where its film difference changes sign through
// infinity, or lie where floats cannot settle the relations; neither is an answer.
bool FISICA(const Punto& p, Estado& e, SolucionDirecta& sol) {
    if (std::isnan(R6(p.T6, p.Twc, PASOS_TODOS, e))) {
        return false;
    }
    if (!(T1 < T2 && T2 < TsatPamb && T1 < T6 && T6 < TsatPamb && 0 < e.Lsat && e.Lsat <= L_COND &&
          e.Ti < e.Twc && e.Twc < TsatPamb && std::isfinite(e.mevap) && std::isfinite(e.r2) &&
          std::isfinite(e.r6))) {
        return false;
    }
    DIFERENCIAS(e, sol);
    return std::fabs(sol.dif_Twc) < 0.005 && std::fabs(sol.dif_Lsat) < 0.0001 &&
           std::fabs(sol.dif_T6) < 0.01 && std::fabs(sol.dif_T2) < 0.001;
}

} // namespace

SolucionDirecta CONDENSADOR_DIRECTO() {
    SolucionDirecta sol = {};
    const int MAX_RAMAS = 4;
    Punto antes[MAX_RAMAS], ahora[MAX_RAMAS];
    int n_antes = 0;
    const double celda = ((double)TsatPamb - T1) / PUNTOS_TWC;
    Estado e;
    bool hay = false;
    Punto mejor = {};
    for (int k = 1; k < PUNTOS_T6; ++k) {
        float t6 = (float)(T1 + ((double)TsatPamb - T1) * k / PUNTOS_T6);
        int n = RAICES_R6(t6, T1 + 1e-3 * celda, TsatPamb - 1e-3 * celda, PUNTOS_TWC,
                          PASOS_BUSQUEDA, ahora, MAX_RAMAS, e);
        for (int i = 0; i < n; ++i) {
            // The point before on the same branch: the nearest, within two cells of the scan.
            int j = -1;
            for (int q = 0; q < n_antes; ++q) {
                if (j < 0 || std::fabs(antes[q].Twc - ahora[i].Twc) <
                                 std::fabs(antes[j].Twc - ahora[i].Twc)) {
                    j = q;
                }
            }
            if (j < 0 || std::fabs(antes[j].Twc - ahora[i].Twc) > 2 * celda ||
                !(antes[j].r2 * ahora[i].r2 < 0)) {
                continue;
            }
            Punto s;
            if (REFINAR(antes[j], ahora[i], celda, s, e) && FISICA(s, e, sol) &&
                (!hay || s.T6 < mejor.T6)) {
                hay = true;
                mejor = s;
            }
        }
        for (int i = 0; i < n; ++i) {
            antes[i] = ahora[i];
        }
        n_antes = n;
        if (hay) {
            break; // the grid runs up in T6: the first solution found has the lowest T6
        }
    }
    if (!hay) {
        return SolucionDirecta{};
    }
    // The state of the answer, in the globals as the evaporator stage and the results read it.
    FISICA(mejor, e, sol);
    sol.hallada = true;
    sol.T2 = T2;
    sol.T6 = T6;
    sol.Lsat = e.Lsat;
    sol.Twc = e.Twc;
    sol.Ti = e.Ti;
    sol.mevap = e.mevap;
    return sol;
}

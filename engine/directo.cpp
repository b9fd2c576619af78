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
// difference), so T2 is its root between T1 and Twc. That leaves the T6 relation and the T2
// relation in the (T6, Twc) plane: the zero curve of the first is found at each row of a grid
// of T6 by a scan in Twc, and the sign changes of the second along each branch of that curve,
// refined in T6, are the solutions.
//
// Of those the one with the lowest T6 is taken where a state of floats near it meets the loops'
// own tests. Near T1 and near the tube's end one float of T6, Twc or T2 can move the loops'
// differences by more than their tolerances: there the state is also looked for with Twc and T2
// moved together, T2 off the wall relation's root within the loops' test, and at the floats of
// T6 next to the solution.
//
// The grid is refined where the relations change fast. The lowest branch often lies within a
// thousandth of a kelvin above T1 (condensate cooled almost to the water's inlet over a short
// condensing length), so the rows of T6 are spaced geometrically in T6 - T1 from a millionth
// of a kelvin up, besides a uniform grid and rows spaced geometrically below TsatPamb. Near the
// tube's end (a condensing length close to 1.12 m) the curve runs within a fraction of a kelvin
// of TsatPamb in Twc, and the domain where the wall relation has a root can be a narrow band:
// the columns of Twc are spaced geometrically below TsatPamb too, the edges of that domain are
// closed in on by halving, and a band that lies wholly between two columns is looked for by
// halving between them. Where that finds no solution, a second pass puts rows where the states
// near the tube's end close between two rows and follows a branch there to its end. Each unknown is
// searched in double and handed to the model functions as the float they take; a root ends where
// neighbouring floats bracket it.
#include "directo.h"
#include "funciones.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace {

// The grid of the search. Rows of T6: T1 + d with d spaced geometrically from D_T6 up to
// TsatPamb - T1, FILAS_DECADA a decade; a uniform grid of FILAS_UNIFORMES; TsatPamb - d with d
// from D_FILA_ALTA up, FILAS_DECADA a decade. Columns of Twc: a uniform grid of
// COLUMNAS_UNIFORMES and TsatPamb - d with d from D_COLUMNA up, COLUMNAS_DECADA a decade. Values
// that round to the same float count once. Closer to TsatPamb than D_COLUMNA the condensing
// length is within a millimetre of the tube's end, where the relations, in floats, only show
// their rounding.
const double D_T6 = 1e-6;
const double D_FILA_ALTA = 1e-3;
const double D_COLUMNA = 2e-3;
const int FILAS_DECADA = 3;
const int FILAS_UNIFORMES = 16;
const int COLUMNAS_UNIFORMES = 16;
const int COLUMNAS_DECADA = 3;
const int MAX_EJE = 160;
// Within L_FINAL of the tube's end (m) the subcooling zone's film difference grows as 1 / (1.12 -
// Lsat) and the relations, in floats, change sign from one float to the next: no state is
// taken there.
const double L_FINAL = 2e-3;
// Halvings of a T6 interval where the rows at its ends hold a different number of points.
const int MAX_NIVEL = 5;
// Halvings of a T6 interval where the states near the tube's end close between its two rows (see
// TRANSICION): a branch can begin and end between them (0.07 K of T6 wide where the rows are
// 0.16 K apart).
const int MAX_NIVEL_FINAL = 8;
// Halvings of T6 along a branch towards where it ends, near the tube's end.
const int PASOS_FIN = 24;
// Near the tube's end the T2 relation moves by up to some 0.04 K from one float of T6 to the
// next: a branch that ends with it within R2_FIN of 0 can hold the states the loops accept
// below its end without a sign change in floats.
const double R2_FIN = 0.05;
// Over the last hundredths of a kelvin of T6 of such a branch its T2 relation changes by a few
// tenths of a kelvin (at most 1.3 K over the 0.07 K of the branch at 95 ºC at reading 3): a
// point whose T2 relation lies further than R2_SEGUIR from 0 is not followed to the end.
const double R2_SEGUIR = 2;
// Intervals of T6 the second pass takes up (see Busqueda::ENTRE).
const int MAX_TRAMOS = 16;
// Halvings of a cell between a column where the wall relation has a root for T2 and one where
// it has none, closing in on the edge of the domain.
const int PASOS_BORDE = 8;
const int MAX_RAMAS = 8;
// Doublings of the step in Twc, from one float, on each side of a solution, looking for a state
// the loops' tests accept: up to 2^20 floats, some 4 K at TsatPamb.
const int PASOS_ACEPTAR = 20;
// Within FLOTANTES_T1 floats of T6 above T1, T6 - Twof and Twof - T1 are a few floats each:
// there the floats of T6 next to a solution, up to VECINOS_T1 on each side, are tried too (see
// Busqueda::VECINOS).
const int FLOTANTES_T1 = 64;
const int VECINOS_T1 = 4;
const int MAX_PENDIENTES = 32;
// Floats of Twc on either side of a point tried by RED.
const int PASOS_RED = 16;
// Within L_CERCA of the tube's end (m) the floats that bracket a solution can lie tens of floats
// of T6 from the states the loops accept: up to VECINOS_FINAL on each side are tried. RED, some
// 170 states at each, only at the VECINOS_RED nearest on each side (at 2 on bench/rejilla.py's
// grid, where the others find none), so that a run refused after trying them all takes no
// longer than the slowest answer.
const double L_CERCA = 0.01;
const int VECINOS_FINAL = 48;
const int VECINOS_RED = 4;

// True when no float lies strictly between the floats a and b.
bool CONTIGUOS(float a, float b) {
    return a == b || std::nextafter(a, b) == b;
}

// A root of f between the floats a and b, where f(a) = fa and f(b) = fb differ in sign (either
// may be infinite): regula falsi with the Illinois change (the value of an end kept twice in a
// row is halved), a halving where that step would not fall strictly inside the bracket, where
// an end is infinite or where the bracket has not halved in three steps. Each argument is
// handed to f as a float. Ends where the two ends are neighbouring floats and returns the one
// with the smaller |f|; NaN when f is not a number inside the bracket.
template <class F> double RAIZ(F&& f, float a, double fa, float b, double fb) {
    int lado = 0;            // the end kept in the last step: -1 a, 1 b
    double anchos[4] = {};   // the bracket's width before each of the last four steps
    double va = fa, vb = fb; // f at the ends (fa and fb may have been halved)
    for (int paso = 0; !CONTIGUOS(a, b); ++paso) {
        double ancho = std::fabs((double)b - a);
        bool lento = paso >= 8 && ancho > 0.25 * anchos[paso % 4];
        anchos[paso % 4] = ancho;
        float m;
        if (std::isfinite(fa) && std::isfinite(fb) && !lento) {
            m = (float)((double)b - fb * ((double)b - a) / (fb - fa));
            // A step onto an end or beyond it moves one float inside.
            if (!((a < m && m < b) || (b < m && m < a))) {
                m = std::fabs((double)m - a) < std::fabs((double)m - b) ? std::nextafter(a, b)
                                                                        : std::nextafter(b, a);
            }
        } else {
            m = (float)(((double)a + b) / 2);
        }
        if (m == a || m == b) {
            break;
        }
        double fm = f(m);
        if (std::isnan(fm)) {
            return NAN;
        }
        if (fm == 0) {
            return m;
        }
        if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = va = fm;
            if (lado == 1) {
                fb /= 2;
            }
            lado = 1;
        } else {
            b = m;
            fb = vb = fm;
            if (lado == -1) {
                fa /= 2;
            }
            lado = -1;
        }
    }
    if (!std::isfinite(va)) {
        return b;
    }
    if (!std::isfinite(vb)) {
        return a;
    }
    return std::fabs(va) <= std::fabs(vb) ? a : b;
}

// The stage at the globals T2 and T6 and a wall temperature Twc.
struct Estado {
    float Twc, Lsat, Ti, Twof, qcond, mevap, qsat, qsec, hisatc, DTmlose, DTmlise, DTmlo;
    double pared, r6, r2; // residuals of the wall, T6 and T2 relations, K
    // Where R6 finds no state: because the condensing zone would end within L_FINAL of the
    // tube's end or beyond it, rather than because the wall relation has no root.
    bool largo;
};

// The wall relation, the length from the length relation, times the subcooling zone's length
// 1.12 - Lsat: so written it stays finite as the condensing zone reaches the tube's end, where
// the relation itself falls to minus infinity. Beyond the tube's end (e.pared then minus
// infinity) it goes on as (1.12 - Lsat) times the log-mean less the subcooling heat over the
// outer film's coefficient and perimeter, both taken at the water's temperature there, T1: a
// negative number, the same at the tube's end from either side.
double PARED(float Twc, Estado& e) {
    e.Twc = Twc;
    e.qcond = QCOND();
    e.mevap = MEVAP(e.qcond);
    e.qsat = QSAT(e.mevap);
    e.hisatc = HISATC(e.mevap, Twc);
    e.Lsat = LSAT(e.qsat, e.hisatc, Twc);
    e.Twof = PROM(T1, T6);
    e.qsec = QSEC(e.mevap);
    if (!(e.Lsat < L_COND)) {
        e.pared = e.Lsat >= L_COND ? -INFINITY : NAN;
        e.Ti = T1;
        float Phosec = HOSEC(REOSESAT(T1, T1), T1, Twc, e.Twof);
        return (L_COND - e.Lsat) * LMTD((double)Twc - T1, (double)e.Twof - T1) -
               e.qsec / ((double)Phosec * PI * D_EXT * N_TUBOS);
    }
    e.Ti = (float)(((double)T2 - T1) / L_COND * (L_COND - e.Lsat) + T1);
    float Phosec = HOSEC(REOSESAT(e.Ti, T1), e.Ti, Twc, e.Twof);
    e.DTmlose = DTMLOSE(e.qsec, e.Lsat, Phosec);
    e.pared = LMTD((double)Twc - e.Ti, (double)e.Twof - T1) - e.DTmlose;
    return e.pared * (L_COND - e.Lsat);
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

// The last T2 found by T2_DE_PARED: the search goes from one wall temperature to one near it, and
// so does T2.
float T2_anterior = 0;

// Sets the global T2 where the wall relation holds at the global T6 and the wall temperature
// Twc, and e to the stage there with the T6 and T2 relations. False when the relation has no
// root for T2 between T1 and Twc. The bracket starts at the last T2 found and a step from it,
// when the relation changes sign between them.
bool T2_DE_PARED(float Twc, Estado& e) {
    auto pared = [&](float t) {
        T2 = t;
        return PARED(Twc, e);
    };
    e.largo = false;
    float a = T1, b = Twc;
    // At T2 = T1 no heat is taken up: no condensing length, no subcooling heat, and the wall
    // relation is the log-mean alone.
    double fa = LMTD((double)Twc - T1, (double)PROM(T1, T6) - T1) * L_COND, fb = NAN;
    if (!(fa > 0)) {
        return false;
    }
    if (T1 < T2_anterior && T2_anterior < Twc) {
        double paso = ((double)Twc - T1) / 64;
        float g = T2_anterior;
        double fg = pared(g);
        if (fg > 0 && !(e.Lsat <= L_COND - L_FINAL)) {
            e.largo = true;
            return false; // the root lies further towards the tube's end, where R6 takes no state
        }
        if (fg > 0) {
            float h = (float)std::fmin((double)g + paso, Twc);
            double fh = pared(h);
            a = g;
            fa = fg;
            if (fh < 0) {
                b = h;
                fb = fh;
            }
        } else if (fg < 0) {
            float h = (float)std::fmax((double)g - paso, T1);
            double fh = h > T1 ? pared(h) : fa;
            b = g;
            fb = fg;
            if (fh > 0) {
                a = h;
                fa = fh;
            }
        }
    }
    if (std::isnan(fb)) {
        fb = pared(b);
        if (!(fb < 0)) {
            return false;
        }
    }
    double t2 = RAIZ(pared, a, fa, b, fb);
    if (std::isnan(t2)) {
        return false;
    }
    if (T2 != (float)t2) {
        T2 = (float)t2;
        PARED(Twc, e);
    }
    if (!std::isfinite(e.pared)) {
        e.largo = true;
        return false;
    }
    T2_anterior = T2;
    RESTO(e);
    return true;
}

// The T6 relation at T6 and Twc; NaN where there is no state, or where the condensing zone
// ends within L_FINAL of the tube's end.
double R6(float t6, float Twc, Estado& e) {
    T6 = t6;
    if (!T2_DE_PARED(Twc, e)) {
        return NAN;
    }
    if (!(e.Lsat <= L_COND - L_FINAL)) {
        e.largo = true;
        return NAN;
    }
    return e.r6;
}

// A point of the zero curve of the T6 relation. A state the loops accept off the wall
// relation's root (see AJUSTE) keeps its own T2.
struct Punto {
    float T6, Twc;
    double r2; // the T2 relation there
    bool con_T2 = false;
    float T2 = 0;
};

// The root in Twc of the T6 relation at t6 between a and b, where its values fa and fb differ
// in sign; false where there is none.
bool RAIZ_R6(float t6, float a, double fa, float b, double fb, Punto& p, Estado& e) {
    double w = RAIZ([&](float x) { return R6(t6, x, e); }, a, fa, b, fb);
    if (std::isnan(w) || std::isnan(R6(t6, (float)w, e))) {
        return false;
    }
    p.T6 = t6;
    p.Twc = (float)w;
    p.r2 = e.r2;
    return true;
}

// The sorted distinct floats strictly between lo and hi of: lo + (hi - lo) k / n (0 < k < n);
// lo + d for d from d_bajo up, `decada` a decade (none when d_bajo is 0); hi - d likewise from
// d_alto. Returns their count.
int EJE(double lo, double hi, int n, double d_bajo, double d_alto, int decada, float* eje) {
    int k = 0;
    auto poner = [&](double v) {
        float f = (float)v;
        if (lo < f && f < hi && k < MAX_EJE) {
            eje[k++] = f;
        }
    };
    for (int i = 1; i < n; ++i) {
        poner(lo + (hi - lo) * i / n);
    }
    for (int i = 0; d_bajo > 0 && d_bajo * std::pow(10.0, (double)i / decada) < hi - lo; ++i) {
        poner(lo + d_bajo * std::pow(10.0, (double)i / decada));
    }
    for (int i = 0; d_alto > 0 && d_alto * std::pow(10.0, (double)i / decada) < hi - lo; ++i) {
        poner(hi - d_alto * std::pow(10.0, (double)i / decada));
    }
    std::sort(eje, eje + k);
    return (int)(std::unique(eje, eje + k) - eje);
}

// Between a column a where the T6 relation has the value fa and one b where there is no state:
// the point nearest b, after PASOS_BORDE halvings, at which there is one. Returns its value and
// sets a to it, or returns fa when every halving finds none.
double BORDE(float t6, float& a, double fa, float b, Estado& e) {
    for (int i = 0; i < PASOS_BORDE; ++i) {
        float m = (float)(((double)a + b) / 2);
        if (m == a || m == b) {
            break;
        }
        double fm = R6(t6, m, e);
        if (std::isnan(fm)) {
            b = m;
        } else {
            a = m;
            fa = fm;
        }
    }
    return fa;
}

// A row of the grid: the points of the curve at one T6, by increasing Twc.
struct Fila {
    float T6;
    int n;
    Punto p[MAX_RAMAS];
    // The columns where there is a state, and those where the condensing zone would end within
    // L_FINAL of the tube's end or beyond it.
    std::bitset<MAX_EJE> estado, largo;
};

// Whether the states near the tube's end close between two rows: one has a state at some
// column, the other at none, and there its condensing zone is too long.
bool TRANSICION(const Fila& a, const Fila& b) {
    return a.estado.none() != b.estado.none() &&
           ((a.estado & b.largo) | (a.largo & b.estado)).any();
}

// The roots of the T6 relation at t6 over the columns col: between neighbouring columns of
// opposite sign, and between a column and the edge of the domain where there is a state, closed
// in on from there, where the relation changes sign on the way.
void FILA(float t6, const float* col, int n_col, Fila& f, Estado& e) {
    f.T6 = t6;
    f.n = 0;
    f.estado.reset();
    f.largo.reset();
    auto clase = [&](int i, double v) {
        if (i < MAX_EJE) {
            f.estado[i] = !std::isnan(v);
            f.largo[i] = std::isnan(v) && e.largo;
        }
    };
    // The root between the columns x0 and x1, where the relation has the values f0 and f1.
    auto entre = [&](float x0, double f0, float x1, double f1) {
        float a = x0, b = x1;
        double fa = f0, fb = f1;
        if (std::isnan(f0) && !std::isnan(f1)) {
            fa = BORDE(t6, a = x1, f1, x0, e);
        } else if (!std::isnan(f0) && std::isnan(f1)) {
            fb = BORDE(t6, b = x0, f0, x1, e);
        }
        if (f.n < MAX_RAMAS && fa * fb < 0 && RAIZ_R6(t6, a, fa, b, fb, f.p[f.n], e)) {
            ++f.n;
        }
    };
    float x0 = col[0];
    double f0 = R6(t6, x0, e);
    bool largo0 = e.largo;
    clase(0, f0);
    for (int i = 1; i < n_col && f.n < MAX_RAMAS; ++i) {
        float x1 = col[i];
        double f1 = R6(t6, x1, e);
        bool largo1 = e.largo;
        clase(i, f1);
        // Near the tube's end the states can lie in a band of Twc narrower than the columns:
        // between a column where the wall relation has no root and one where its root makes
        // the condensing zone too long, a state is looked for by halving.
        float m = x0;
        double fm = NAN;
        if (std::isnan(f0) && std::isnan(f1) && largo0 != largo1) {
            float a = x0, b = x1;
            for (int k = 0; k < PASOS_BORDE && std::isnan(fm); ++k) {
                m = (float)(((double)a + b) / 2);
                if (m == a || m == b) {
                    break;
                }
                fm = R6(t6, m, e);
                (e.largo == largo0 ? a : b) = m;
            }
        }
        if (std::isnan(fm)) {
            entre(x0, f0, x1, f1);
        } else {
            entre(x0, f0, m, fm);
            entre(m, fm, x1, f1);
        }
        x0 = x1;
        f0 = f1;
        largo0 = largo1;
    }
}

// The point of the curve at t6 on the branch that passes between Twc wa and wb: the root
// between them, or a little beyond them, where the relation changes sign there; otherwise, of
// the roots of a scan from `ancho` below them to `ancho` above them over the grid's columns
// there and a few more, the one nearest their middle.
bool EN_LA_RAMA(float t6, float wa, float wb, double ancho, const float* columnas, int n_columnas,
                Punto& p, Estado& e) {
    double lo = std::fmin(wa, wb), hi = std::fmax(wa, wb), cerca = (hi - lo) / 2 + ancho / 16;
    float a = (float)(lo - cerca), b = (float)(hi + cerca);
    double fa = R6(t6, a, e), fb = R6(t6, b, e);
    if (fa * fb < 0 && RAIZ_R6(t6, a, fa, b, fb, p, e)) {
        return true;
    }
    const int n = 9;
    float col[n + MAX_EJE];
    double desde = std::fmax(lo - ancho, T1), hasta = std::fmin(hi + ancho, TsatPamb - D_COLUMNA);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        col[k++] = (float)(desde + (hasta - desde) * i / (n - 1));
    }
    for (int i = 0; i < n_columnas; ++i) {
        if (desde < columnas[i] && columnas[i] < hasta) {
            col[k++] = columnas[i];
        }
    }
    std::sort(col, col + k);
    k = (int)(std::unique(col, col + k) - col);
    while (k > 0 && !(col[0] > T1)) {
        std::copy(col + 1, col + k--, col);
    }
    Fila f;
    FILA(t6, col, k, f, e);
    double medio = (lo + hi) / 2;
    int j = 0;
    for (int i = 1; i < f.n; ++i) {
        if (std::fabs(f.p[i].Twc - medio) < std::fabs(f.p[j].Twc - medio)) {
            j = i;
        }
    }
    if (f.n > 0) {
        p = f.p[j];
    }
    return f.n > 0;
}

// The solution between two points of one branch whose T2 relations differ in sign: the root of
// the T2 relation along the branch, in T6, as the two points of neighbouring floats of T6 that
// bracket it, the one with the smaller T2 relation first (near the tube's end the relations'
// rounding can leave the loops' tests to one of them only). The branch is looked for at each T6
// within `ancho` beyond the bracket's two points, never less than a quarter of the first width:
// near T1 the curve's Twc moves from one float of T6 to the next by more than the bracket's ends
// differ.
bool REFINAR(Punto a, Punto b, double ancho, const float* columnas, int n_columnas, Punto s[2],
             Estado& e) {
    bool roto = false;
    const double minimo = ancho / 4;
    auto r2 = [&](float t6) {
        Punto m = {};
        if (!EN_LA_RAMA(t6, a.Twc, b.Twc, ancho, columnas, n_columnas, m, e)) {
            roto = true;
            return (double)NAN;
        }
        ((m.r2 < 0) == (a.r2 < 0) ? a : b) = m;
        ancho = std::fmax(std::fabs((double)b.Twc - a.Twc), minimo);
        return m.r2;
    };
    double t6 = RAIZ(r2, a.T6, a.r2, b.T6, b.r2);
    if (roto || std::isnan(t6)) {
        return false;
    }
    bool a_antes = std::fabs(a.r2) <= std::fabs(b.r2);
    s[0] = a_antes ? a : b;
    s[1] = a_antes ? b : a;
    return true;
}

// What the loops would test at the state e: each formula's new value less the value put in.
void DIFERENCIAS(const Estado& e, SolucionDirecta& sol) {
    sol.dif_Twc = (double)TWOC(e.Ti, e.DTmlose, e.Twof, e.Twc) - e.Twc;
    sol.dif_Lsat = (double)LSAT(e.qsat, e.hisatc, e.Twc) - e.Lsat;
    sol.dif_T6 = (double)TT6(e.DTmlise, e.Twc, e.Twof) - T6;
    sol.dif_T2 = (double)TT2(e.qsat, e.qsec, e.qcond, e.DTmlo, e.DTmlose, e.Twc, e.Ti) - T2;
}

// At the state e (the globals T2 and T6), the loops' differences in sol; true when it is
// physical and the loops' own tests would end there (differences below 0.005 K, 0.0001 m,
// 0.01 K and 0.001 K). A sign change of the T2 relation can also be a pole, where its film
// difference changes sign through infinity, or lie where floats cannot settle the relations;
// neither is an answer.
bool ACEPTA(Estado& e, SolucionDirecta& sol) {
    if (!(T1 < T2 && T2 < TsatPamb && T1 < T6 && T6 < TsatPamb && 0 < e.Lsat && e.Lsat <= L_COND &&
          e.Ti < e.Twc && e.Twc < TsatPamb && std::isfinite(e.mevap) && std::isfinite(e.r2) &&
          std::isfinite(e.r6))) {
        return false;
    }
    DIFERENCIAS(e, sol);
    return std::fabs(sol.dif_Twc) < 0.005 && std::fabs(sol.dif_Lsat) < 0.0001 &&
           std::fabs(sol.dif_T6) < 0.01 && std::fabs(sol.dif_T2) < 0.001;
}

// The stage at p's T6 and Twc with T2 where the wall relation holds there, or, for a point with
// its own T2, with that T2 (the wall relation then holds only within the loops' test); sets e
// and the globals T2 and T6. False where there is no state, or the condensing zone ends within
// L_FINAL of the tube's end.
bool ESTADO(const Punto& p, Estado& e) {
    if (!p.con_T2) {
        return !std::isnan(R6(p.T6, p.Twc, e));
    }
    T6 = p.T6;
    T2 = p.T2;
    PARED(p.Twc, e);
    if (!std::isfinite(e.pared) || !(e.Lsat <= L_COND - L_FINAL)) {
        return false;
    }
    RESTO(e);
    return true;
}

// The whole state of the stage at a point, with every relation settled as closely as floats
// allow, in e and sol; true when ACEPTA takes it.
bool FISICA(const Punto& p, Estado& e, SolucionDirecta& sol) {
    return ESTADO(p, e) && ACEPTA(e, sol);
}

// Where T6 - Twof is a few floats, its rounding moves the wall, T6 and T2 relations together,
// one float of T6 to the next, by more than the loops' tolerances, and no move of Twc alone may
// bring all three within them. At a fixed T6 the three differences the loops test change
// smoothly with Twc and T2, and the T2 difference is then a linear function of the other two:
// from the point p of the curve, Twc and T2 are moved so that the three are met with one
// margin, the smallest that linear function allows (each difference at the same fraction of its
// tolerance, the wall's and T6's on the side that brings the T2 difference down), in two Newton
// steps. q is that state when the loops' tests accept it; T2_anterior is left as it was.
// `lineal`, where given, is set to whether the linear functions could be formed at p.
bool AJUSTE(const Punto& p, Punto& q, Estado& e, bool* lineal = nullptr) {
    const float T2_antes = T2_anterior;
    if (lineal != nullptr) {
        *lineal = false;
    }
    // The differences at Twc and T2, this T6.
    auto dif = [&](float twc, float t2, SolucionDirecta& d) {
        Punto x = {p.T6, twc, 0, true, t2};
        if (!ESTADO(x, e)) {
            return false;
        }
        DIFERENCIAS(e, d);
        return std::isfinite(d.dif_Twc) && std::isfinite(d.dif_T6) && std::isfinite(d.dif_T2);
    };
    bool hallada = false;
    float twc = p.Twc, t2 = ESTADO(p, e) ? T2 : NAN;
    for (int paso = 0; paso < 2 && !hallada && !std::isnan(t2); ++paso) {
        SolucionDirecta d0, dw, dt;
        if (!dif(twc, t2, d0)) {
            break;
        }
        // Steps of 0.01 K in Twc and 0.002 K in T2 towards a shorter condensing zone, less near
        // the tube's end, where the subcooling zone's length 1.12 - Lsat changes by a tenth at
        // most: Lsat goes as T2 - T1 over TsatPamb - Twc.
        const double corto = 0.1 * (L_COND - e.Lsat) / e.Lsat;
        const float twc1 = (float)(twc - std::fmin(0.01, corto * ((double)TsatPamb - twc)));
        const float t21 = (float)(t2 - std::fmin(0.002, corto * ((double)t2 - T1)));
        if (!dif(twc1, t2, dw) || !dif(twc, t21, dt)) {
            break;
        }
        // The changes of the wall, T6 and T2 differences with Twc and with T2.
        const double hw = (double)twc1 - twc, ht = (double)t21 - t2;
        const double wx = (dw.dif_Twc - d0.dif_Twc) / hw, wy = (dt.dif_Twc - d0.dif_Twc) / ht;
        const double hx = (dw.dif_T6 - d0.dif_T6) / hw, hy = (dt.dif_T6 - d0.dif_T6) / ht;
        const double gx = (dw.dif_T2 - d0.dif_T2) / hw, gy = (dt.dif_T2 - d0.dif_T2) / ht;
        const double det = wx * hy - wy * hx;
        if (!(std::fabs(det) > 0)) {
            break;
        }
        // The T2 difference as c0 + a w + b h, w and h the wall and T6 differences.
        const double a = (gx * hy - gy * hx) / det, b = (gy * wx - gx * wy) / det;
        const double c0 = d0.dif_T2 - a * d0.dif_Twc - b * d0.dif_T6;
        const double margen = std::fabs(c0) / (0.005 * std::fabs(a) + 0.01 * std::fabs(b) + 0.001);
        if (lineal != nullptr && paso == 0) {
            *lineal = std::isfinite(margen);
        }
        if (!(margen < 1)) {
            break;
        }
        const double w = (a * c0 > 0 ? -0.005 : 0.005) * margen - d0.dif_Twc;
        const double h = (b * c0 > 0 ? -0.01 : 0.01) * margen - d0.dif_T6;
        twc = (float)(twc + (hy * w - wy * h) / det);
        t2 = (float)(t2 + (wx * h - hx * w) / det);
        Punto x = {p.T6, twc, 0, true, t2};
        SolucionDirecta prueba;
        if (FISICA(x, e, prueba)) {
            q = x;
            q.r2 = e.r2;
            hallada = true;
        }
    }
    T2_anterior = T2_antes;
    return hallada;
}

// Near the tube's end one float of Twc or T2 moves the loops' wall and T6 differences by more
// than their tolerances, and by nearly the same combination of the two: the linear steps of
// AJUSTE cannot settle them. There the floats around p are tried: Twc up to PASOS_RED floats on
// either side, nearest first, and at each the floats of T2 next to where the wall's difference,
// straight between two of them, vanishes. q is the first state the loops' tests accept;
// T2_anterior is left as it was.
bool RED(const Punto& p, Punto& q, Estado& e) {
    const float T2_antes = T2_anterior;
    bool hallada = false;
    const float t20 = ESTADO(p, e) ? T2 : NAN;
    SolucionDirecta d;
    // The wall's difference at Twc and T2; NaN where there is no state.
    auto pared = [&](float twc, float t2) {
        Punto x = {p.T6, twc, 0, true, t2};
        if (!ESTADO(x, e)) {
            return (double)NAN;
        }
        DIFERENCIAS(e, d);
        return d.dif_Twc;
    };
    float abajo = p.Twc, arriba = p.Twc;
    for (int k = 0; k <= 2 * PASOS_RED && !hallada && !std::isnan(t20); ++k) {
        float twc = k == 0       ? p.Twc
                    : k % 2 == 1 ? abajo = std::nextafter(abajo, -INFINITY)
                                 : arriba = std::nextafter(arriba, INFINITY);
        float t2b = t20;
        for (int i = 0; i < 8; ++i) {
            t2b = std::nextafter(t2b, INFINITY);
        }
        const double wa = pared(twc, t20), wb = pared(twc, t2b);
        if (!(std::isfinite(wa) && std::isfinite(wb) && wa != wb)) {
            continue;
        }
        float t2 = (float)(t20 + wa / (wa - wb) * ((double)t2b - t20));
        float cerca[3] = {t2, std::nextafter(t2, -INFINITY), std::nextafter(t2, INFINITY)};
        for (float t : cerca) {
            Punto x = {p.T6, twc, 0, true, t};
            SolucionDirecta prueba;
            if (!hallada && FISICA(x, e, prueba)) {
                q = x;
                q.r2 = e.r2;
                hallada = true;
            }
        }
    }
    T2_anterior = T2_antes;
    return hallada;
}

// The search between two rows, for the solution with the lowest T6 there.
struct Busqueda {
    const float* col;
    int n_col;
    double ancho; // the uniform columns' width, K
    Estado e;
    bool hay;
    Punto mejor;
    float zona; // FLOTANTES_T1 floats above T1
    // By increasing T6, near T1 or near the tube's end: the two points of neighbouring floats of
    // T6 that bracket a solution where no state the loops accept was found, or, near T1, a
    // branch's first point (both then that point); the width its branch is looked for in.
    struct Pendiente {
        Punto a, b;
        double ancho_rama;
        int vecinos;        // floats tried on each side
        bool abajo = false; // at a branch's end (a): the floats below it, twice as many
        // Near the tube's end, false where AJUSTE could form its linear functions at neither
        // point: there the floats next to them are not tried.
        bool lineal = true;
    };
    Pendiente pendientes[MAX_PENDIENTES];
    int n_pendientes;
    // The second pass (see ENTRE), and the intervals of T6 it takes up, by increasing T6.
    bool final = false;
    struct Tramo {
        Fila a, b;
        int nivel;
    };
    Tramo tramos[MAX_TRAMOS];
    int n_tramos = 0;

    // The T6 halfway between two rows: in the scale on which the rows are spaced there.
    static float MEDIO(float a, float b) {
        double da = (double)a - T1, db = (double)b - T1, span = (double)TsatPamb - T1;
        if (db < span / FILAS_UNIFORMES && da > 0) {
            return (float)(T1 + std::sqrt(da * db));
        }
        double ha = (double)TsatPamb - a, hb = (double)TsatPamb - b;
        if (ha < span / FILAS_UNIFORMES && hb > 0) {
            return (float)(TsatPamb - std::sqrt(ha * hb));
        }
        return (float)(((double)a + b) / 2);
    }

    // A state the loops' tests accept at one of the two points of neighbouring T6 that bracket a
    // solution: at the point itself, or where the T2 relation vanishes near it at the same T6.
    // The T6 relation need not vanish there: the loops take T6 within 0.01 K of its formula,
    // and T2 within 0.001 K. Near T1 and near the tube's end the relations move by more from
    // one float of T6 to the next than those tolerances allow.
    bool ACEPTADA(const Punto s[2], Punto& q) {
        SolucionDirecta prueba;
        for (int i = 0; i < 2; ++i) {
            if (FISICA(s[i], e, prueba)) {
                q = s[i];
                return true;
            }
        }
        // Otherwise, at each point's T6, the root in Twc of the T2 relation nearest the point:
        // steps doubling from one float of Twc on either side, then that bracket closed in on.
        auto r2 = [&](float t6, float w) { return std::isnan(R6(t6, w, e)) ? (double)NAN : e.r2; };
        for (int i = 0; i < 2; ++i) {
            const float t6 = s[i].T6, w0 = s[i].Twc;
            const double f0 = s[i].r2;
            for (int lado = -1; lado <= 1; lado += 2) {
                double paso = std::fabs((double)std::nextafter(w0, 0.0f) - w0);
                for (int k = 0; k < PASOS_ACEPTAR; ++k, paso *= 2) {
                    float w = (float)(w0 + lado * paso);
                    double f = r2(t6, w);
                    if (std::isnan(f)) {
                        break;
                    }
                    if (f * f0 > 0) {
                        continue;
                    }
                    double x = RAIZ([&](float v) { return r2(t6, v); }, w0, f0, w, f);
                    Punto p = {t6, (float)x, 0};
                    if (!std::isnan(x) && FISICA(p, e, prueba)) {
                        q = p;
                        q.r2 = e.r2;
                        return true;
                    }
                    break;
                }
            }
        }
        // Otherwise Twc and T2 together (AJUSTE), then the floats around each point (RED).
        for (int i = 0; i < 2; ++i) {
            if (AJUSTE(s[i], q, e)) {
                return true;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (RED(s[i], q, e)) {
                return true;
            }
        }
        return false;
    }

    // A point whose condensing zone ends within L_CERCA of the tube's end.
    bool FINAL(const Punto& p) {
        const float T2_antes = T2_anterior;
        bool final = ESTADO(p, e) && e.Lsat > L_COND - L_CERCA;
        T2_anterior = T2_antes;
        return final;
    }

    // Near T1 the rounding of T6 - Twof moves the T2 relation from one float of T6 to the next
    // by more than it changes along the branch: the floats that bracket its sign change can
    // hold no state the loops accept while a float or two away does, and where the solution
    // lies below a branch's first float with a state there is no sign change at all. Near the
    // tube's end the states the loops accept can lie tens of floats of T6 from the bracket.
    // There the floats of T6 along the branch next to the pending p are tried, nearest first:
    // outwards from a bracket, below it first, up from a branch's first point, or down from
    // the last point of a branch near the tube's end, up to p.vecinos floats (twice as many
    // down from a last point; never T1 itself; near T1 never beyond `zona`); the first state the
    // loops' tests accept, at the point of the curve, by AJUSTE or, near the tube's end and at the
    // VECINOS_RED nearest on each side, by RED.
    // Leaves the search where it was (T2_anterior).
    bool VECINOS(const Pendiente& p, Punto& q) {
        if (!p.lineal) {
            return false;
        }
        const float T2_antes = T2_anterior;
        // The floats tried, nearest first.
        float t6s[2 * VECINOS_FINAL];
        int n = 0;
        if (p.abajo) {
            for (float t = p.a.T6; n < 2 * p.vecinos; t = std::nextafter(t, -INFINITY)) {
                t6s[n++] = t;
            }
        } else if (p.a.T6 == p.b.T6) {
            for (float t = p.a.T6; n < p.vecinos; t = std::nextafter(t, INFINITY)) {
                t6s[n++] = t;
            }
        } else {
            float bajo = std::fmin(p.a.T6, p.b.T6), alto = std::fmax(p.a.T6, p.b.T6);
            while (n < 2 * p.vecinos) {
                t6s[n++] = bajo = std::nextafter(bajo, -INFINITY);
                t6s[n++] = alto = std::nextafter(alto, INFINITY);
            }
        }
        bool hallada = false;
        for (int k = 0; k < n && !hallada; ++k) {
            Punto m = p.a;
            if (!(t6s[k] > T1 && (t6s[k] <= zona || p.vecinos == VECINOS_FINAL)) ||
                (t6s[k] != p.a.T6 &&
                 !EN_LA_RAMA(t6s[k], p.a.Twc, p.b.Twc, p.ancho_rama, col, n_col, m, e))) {
                continue;
            }
            SolucionDirecta prueba;
            if (FISICA(m, e, prueba)) {
                q = m;
                q.con_T2 = true;
                q.T2 = T2;
                hallada = true;
            } else {
                hallada = AJUSTE(m, q, e) ||
                          (p.vecinos == VECINOS_FINAL && k < 2 * VECINOS_RED && RED(m, q, e));
            }
        }
        T2_anterior = T2_antes;
        return hallada;
    }

    // Whether AJUSTE can form its linear functions at a or at b (it finds no state there). Where it
    // can at neither (95 ºC at reading 6, 2 and 5 psig), no state the loops accept was found at
    // the floats of T6 next to them either, on the grid, the random inputs or the study's base
    // case; there they are not tried.
    bool LINEAL(const Punto& a, const Punto& b) {
        Punto q;
        bool lineal = false;
        AJUSTE(a, q, e, &lineal);
        if (!lineal && !(b.T6 == a.T6 && b.Twc == a.Twc)) {
            AJUSTE(b, q, e, &lineal);
        }
        return lineal;
    }

    // The solution between two points of one branch whose T2 relations differ in sign, refined;
    // the lowest accepted so far is kept, and one near T1 or the tube's end that has no state
    // the loops accept is left pending.
    void PAR(const Punto& a, const Punto& b, double ancho_rama) {
        Punto s[2], q;
        if (!(a.r2 * b.r2 < 0) || !REFINAR(a, b, ancho_rama, col, n_col, s, e)) {
            return;
        }
        bool aceptada = ACEPTADA(s, q);
        if (!aceptada && n_pendientes < MAX_PENDIENTES && (s[0].T6 <= zona || FINAL(s[0]))) {
            const bool cerca_de_T1 = s[0].T6 <= zona;
            pendientes[n_pendientes++] = {s[0],       s[1],
                                          ancho_rama, cerca_de_T1 ? VECINOS_T1 : VECINOS_FINAL,
                                          false,      cerca_de_T1 || LINEAL(s[0], s[1])};
        }
        if (aceptada && (!hay || q.T6 < mejor.T6)) {
            hay = true;
            mejor = q;
        }
    }

    // A branch near the tube's end that ends between p's row and the T6 `fuera`: its last point
    // towards `fuera`, by halving T6 along it down to neighbouring floats, and the solution
    // between p and that point where their T2 relations differ in sign. Close to the tube's
    // end the branch can end within a few thousandths of a kelvin of T6 after a solution.
    void HASTA_EL_FIN(Punto p, float fuera) {
        if (!(std::fabs(p.r2) < R2_SEGUIR) || !FINAL(p)) {
            return;
        }
        const Punto inicio = p;
        for (int k = 0; k < PASOS_FIN && !CONTIGUOS(p.T6, fuera); ++k) {
            float m = (float)(((double)p.T6 + fuera) / 2);
            Punto x;
            if (EN_LA_RAMA(m, p.Twc, p.Twc, ancho, col, n_col, x, e) &&
                std::fabs((double)x.Twc - p.Twc) < ancho) {
                p = x;
            } else {
                fuera = m;
            }
        }
        const double ancho_rama = std::fabs((double)inicio.Twc - p.Twc) + ancho;
        if (inicio.r2 * p.r2 < 0) {
            PAR(inicio, p, ancho_rama);
        } else if (std::fabs(p.r2) < R2_FIN && p.T6 > inicio.T6 && n_pendientes < MAX_PENDIENTES) {
            pendientes[n_pendientes++] = {p, p, ancho_rama, VECINOS_FINAL, true, LINEAL(p, p)};
        }
    }

    // Pairs the points of two rows that lie on one branch and refines each pair whose T2
    // relations differ in sign. Where the rows hold a different number of points (a branch
    // begins or ends between them, or two meet), a row halfway is put between them first, down
    // to MAX_NIVEL halvings; there the points are paired by nearness.
    //
    // Near the tube's end that can miss a solution. A branch can end within a few thousandths
    // of a kelvin of T6 after its solution, or begin and end wholly between two rows (0.07 K of
    // T6 wide where the rows are 0.16 K apart). Where the first pass finds no solution, a second
    // (`final`) takes up the intervals where it stopped halving with a different number of
    // points in its two rows, or with a column whose condensing zone reaches the tube's end
    // between them: rows are put between the latter down to MAX_NIVEL_FINAL halvings, and a
    // branch near the tube's end that begins or ends between two rows is followed to its end.
    // `nuevo`: the rows have not been paired before.
    void ENTRE(const Fila& a, const Fila& b, int nivel, bool nuevo = true) {
        float m = MEDIO(a.T6, b.T6);
        const bool transicion = nivel < MAX_NIVEL_FINAL && TRANSICION(a, b);
        if (((a.n != b.n && nivel < MAX_NIVEL) || (final && transicion)) && m != a.T6 &&
            m != b.T6) {
            Fila f;
            FILA(m, col, n_col, f, e);
            ENTRE(a, f, nivel + 1);
            if (!hay) {
                ENTRE(f, b, nivel + 1);
            }
            return;
        }
        if (!final && (transicion || a.n != b.n) && n_tramos < MAX_TRAMOS) {
            tramos[n_tramos++] = {a, b, nivel};
        }
        bool usado[MAX_RAMAS] = {};
        for (int i = 0; i < b.n; ++i) {
            int j = -1;
            if (a.n == b.n) {
                j = i;
            } else {
                for (int q = 0; q < a.n; ++q) {
                    if (!usado[q] && (j < 0 || std::fabs(a.p[q].Twc - b.p[i].Twc) <
                                                   std::fabs(a.p[j].Twc - b.p[i].Twc))) {
                        j = q;
                    }
                }
                if (j < 0 || std::fabs(a.p[j].Twc - b.p[i].Twc) > 2 * ancho) {
                    // A branch that begins at this float of T6, near T1.
                    if (std::nextafter(a.T6, INFINITY) == b.T6 && b.T6 <= zona &&
                        n_pendientes < MAX_PENDIENTES) {
                        pendientes[n_pendientes++] = {b.p[i], b.p[i], ancho, VECINOS_T1};
                    }
                    if (final) {
                        HASTA_EL_FIN(b.p[i], a.T6);
                    }
                    continue;
                }
            }
            usado[j] = true;
            if (nuevo) {
                PAR(a.p[j], b.p[i], std::fabs((double)a.p[j].Twc - b.p[i].Twc) + ancho);
            }
        }
        for (int q = 0; q < a.n && a.n != b.n && final; ++q) {
            if (!usado[q]) {
                HASTA_EL_FIN(a.p[q], b.T6);
            }
        }
    }
};

} // namespace

double LMTD(double a, double b) {
    if (!((a > 0 && b > 0) || (a < 0 && b < 0))) {
        return NAN;
    }
    if (std::fabs(a - b) <= 1e-12 * std::fabs(a)) {
        return (a + b) / 2;
    }
    return (a - b) / std::log(a / b);
}

SolucionDirecta CONDENSADOR_DIRECTO() {
    float filas[MAX_EJE], col[MAX_EJE];
    const double lo = T1, hi = TsatPamb;
    int n_filas = EJE(lo, hi, FILAS_UNIFORMES, D_T6, D_FILA_ALTA, FILAS_DECADA, filas);
    Busqueda b;
    b.col = col;
    b.n_col = EJE(lo, hi, COLUMNAS_UNIFORMES, 0, D_COLUMNA, COLUMNAS_DECADA, col);
    b.ancho = (hi - lo) / COLUMNAS_UNIFORMES;
    b.hay = false;
    b.zona = (float)(T1 + FLOTANTES_T1 * ((double)std::nextafter(T1, INFINITY) - T1));
    Fila antes, ahora;
    antes.n = 0;
    antes.T6 = T1;
    b.n_pendientes = 0;
    // The rows run up in T6: the first solution found has the lowest T6.
    for (int k = 0; k < n_filas && !b.hay; ++k) {
        FILA(filas[k], col, b.n_col, ahora, b.e);
        if (k > 0) {
            b.ENTRE(antes, ahora, 0);
        }
        antes = ahora;
    }
    // Where that found none near T1, the floats next to the solutions and branch beginnings
    // there and next to the solutions near the tube's end that found none, lowest first.
    auto vecinos = [&](int desde) {
        Punto q;
        for (int i = desde; i < b.n_pendientes; ++i) {
            if (b.VECINOS(b.pendientes[i], q) && (!b.hay || q.T6 < b.mejor.T6)) {
                b.hay = true;
                b.mejor = q;
                break;
            }
        }
    };
    if (!b.hay || b.mejor.T6 > b.zona) {
        vecinos(0);
    }
    // Where none is found, the second pass near the tube's end (see Busqueda::ENTRE).
    if (!b.hay) {
        const int desde = b.n_pendientes;
        b.final = true;
        for (int i = 0; i < b.n_tramos && !b.hay; ++i) {
            b.ENTRE(b.tramos[i].a, b.tramos[i].b, b.tramos[i].nivel, false);
        }
        if (!b.hay) {
            vecinos(desde);
        }
    }
    if (!b.hay) {
        return SolucionDirecta{};
    }
    // The state of the answer, in the globals as the evaporator stage and the results read it.
    SolucionDirecta sol = {};
    FISICA(b.mejor, b.e, sol);
    sol.hallada = true;
    sol.T2 = T2;
    sol.T6 = T6;
    sol.Lsat = b.e.Lsat;
    sol.Twc = b.e.Twc;
    sol.Ti = b.e.Ti;
    sol.mevap = b.e.mevap;
    return sol;
}

#!/usr/bin/env python3
"""The condenser's equations solved directly, apart from the engine, as a check of its answers.

    tools/condensador_directo.py [TABLES_DIR]

Reads the property tables bd.txt, bd2.txt and bd3.txt of TABLES_DIR (default: data/ beside
this script's folder) and, for each case of CASOS, finds the physical solutions of the
condenser stage's four relations (wall, length, T6, T2), written as the log-mean relations
they stand for, in double precision throughout. Prints one line per solution: the case, then
T2, T6, the condensing length, the wall temperature and the vapour flow; and one line
"sin solucion" for a case without one. The engine's tests compare its third attempt with the
committed output of this script (tests/engine/condensador_directo.txt).

Everything here is written afresh from the model's formulas: its own reading and straight-line
interpolation of the tables, double precision throughout (the engine's model functions work in
single precision). The search: T6 and the wall temperature Twc are the unknowns scanned, the
length follows from the length relation, T2 from the wall relation by bisection, the zero curve
of the T6 relation is followed over a grid of T6 and the sign changes of the T2 relation along
it are refined by bisection. A solution that lies between two grid columns of T6 so close to
the boiling point that the curve's branches cannot be told apart may be missed.
"""
import math
import os
import sys

# The cases: T1 (ºC), rotameter reading, operating pressure (psig); ambient 697.3 mmHg.
CASOS = [
    (25.0, 30, 10),
    (35.0, 30, 10),
    (25.0, 20, 10),
    (20.0, 20, 10),
    (30.0, 27, 25),
    (40.0, 27, 40),
    (60.0, 6, 20),
    (20.0, 30, 10),
]
PAMB_MMHG = 697.3

L = 1.12  # condenser tube length, m
N = 19
DE = 0.0254
DI = 0.02118
PI = 3.141592654
G = 9.81


class Tabla:
    def __init__(self, ruta, ancho):
        numeros = [float(v) for v in open(ruta).read().split()]
        self.filas = [numeros[i:i + ancho] for i in range(0, len(numeros), ancho)]

    def valor(self, x, y, clave):
        """Column y (from 1) at the key `clave` of column x, straight line between the two rows
        around it (beyond the ends, the two rows at that end)."""
        f = self.filas
        i = 1
        while i < len(f) - 1 and f[i][x - 1] < clave:
            i += 1
        a, b = f[i - 1], f[i]
        return a[y - 1] + (clave - a[x - 1]) / (b[x - 1] - a[x - 1]) * (b[y - 1] - a[y - 1])


class Modelo:
    def __init__(self, tablas, t1, rot, psig):
        self.liq = Tabla(os.path.join(tablas, "bd.txt"), 6)
        self.sat = Tabla(os.path.join(tablas, "bd2.txt"), 12)
        self.T1 = t1
        self.Q = (rot * 1.171 - 0.2806) * 0.00379 / 60
        self.Pamb = PAMB_MMHG / 750.103
        self.Pop = self.Pamb + psig * 0.06896
        self.Ts = self.sat.valor(1, 2, self.Pamb)
        self.hfg = self.sat.valor(1, 5, self.Pamb)

    # Liquid water by temperature.
    def rho(self, t):
        return self.liq.valor(1, 2, t)

    def cp(self, t):
        return self.liq.valor(1, 3, t)

    def mu(self, t):
        return self.liq.valor(1, 4, t)

    def k(self, t):
        return self.liq.valor(1, 5, t)

    def pr(self, t):
        return self.liq.valor(1, 6, t)

    def coraza(self, re, ti, tw, twof, juego):
        a, n, m = juego
        tm = (ti + self.T1) / 2
        twm = (tw + twof) / 2
        return (self.k(tm) * a / 4.3203257205567684 * math.pow(re, n) * math.pow(self.pr(tm), m) *
                math.pow(self.mu(tm) / self.mu(twm), 0.14))

    def reynolds_coraza(self, ti, t):
        return self.rho(self.T1) * self.Q * 1.371703416276774 / (
            self.mu((t + ti) / 2) * 0.08309660800000002)

    def estado(self, T2, T6, CL, Twc):
        """Every quantity of the stage at (T2, T6, CL, Twc), and the four residuals in K and m:
        wall, length, T6, T2; NaN where a formula has no real value."""
        try:
            return self.relaciones(T2, T6, CL, Twc)
        except (ZeroDivisionError, ValueError, OverflowError):
            return dict(mevap=math.nan, Ti=math.nan, pared=math.nan, largo=math.nan,
                        T6=math.nan, T2=math.nan)

    def relaciones(self, T2, T6, CL, Twc):
        bajo = self.Pop < 1.56512
        T1, Ts = self.T1, self.Ts
        s = {}
        qcond = (T2 - T1) * self.cp((T1 + T2) / 2) * self.rho(T1) * self.Q
        cps = self.cp((Ts + T6) / 2)
        mevap = qcond / (cps * (Ts - T6) + self.hfg)
        qsec = cps * mevap * (Ts - T6)
        qsat = self.hfg * mevap
        twof = (T1 + T6) / 2
        ti = (T2 - T1) / L * (L - CL) + T1
        hosec = self.coraza(self.reynolds_coraza(ti, T1), ti, Twc, twof,
                            (7.959, 0.5698, -0.8) if bajo else (10157, -0.10211, -0.77))
        dtmlose = qsec / (hosec * PI * DE * (L - CL) * N)
        tf = (Twc + Ts) / 2
        kl, dl, vl = self.sat.valor(2, 8, tf), self.sat.valor(2, 3, tf), self.sat.valor(2, 6, tf)
        hisat = 1.47 * math.pow(dl * dl * kl**3 * 12.402191612220493 / (4 * mevap * vl), 0.333333)
        lsat = qsat / (hisat * PI * DI * N * abs(Ts - Twc))
        rei = 4 * mevap / (self.mu((Ts + T6) / 2) * 1.26423971582268)
        tb = (T6 + Ts) / 2
        vlb = self.mu(tb)
        grupo = (math.pow(G, 0.66666) * math.pow(self.rho(tb), 1.33333) * self.k(tb)**2 *
                 self.cp(tb) / (math.pow(1000 * vlb, 0.33333) * (L - CL)))
        hise = (0.5 * math.pow(rei, 1 / 9) * math.pow(grupo, 0.33333) *
                math.pow(vlb / self.mu((Twc + twof) / 2), 0.14))
        hibec = (hisat * CL + hise * (L - CL)) / L
        dtmlbc = qcond / (hibec * N * PI * DI * L)
        dtmlise = qsec / (qcond / dtmlbc - qsat / (Ts - Twc))
        hoc = self.coraza(self.reynolds_coraza(T2, T1), T2, Twc, twof,
                          (6.0904, 0.4925, 0.33333) if bajo else (6450, 0.0648, -0.8))
        dtmlo = qcond / (hoc * N * PI * DE * L)
        dtsat = qsat / (qcond / dtmlo - qsec / dtmlose)
        s.update(mevap=mevap, Ti=ti)
        s["pared"] = lmtd(Twc - ti, twof - T1) - dtmlose
        s["largo"] = lsat - CL
        s["T6"] = lmtd(Ts - Twc, T6 - twof) - dtmlise
        s["T2"] = lmtd(Twc - ti, Twc - T2) - dtsat
        return s


def lmtd(a, b):
    """Log-mean of two differences of one sign; NaN otherwise."""
    if not (a > 0 and b > 0) and not (a < 0 and b < 0):
        return math.nan
    if abs(a - b) < 1e-12 * abs(a):
        return (a + b) / 2
    return (a - b) / math.log(a / b)


def biseccion(f, a, b, tol=1e-13):
    """A root of f in [a, b] where f changes sign; None otherwise."""
    fa, fb = f(a), f(b)
    if math.isnan(fa) or math.isnan(fb) or fa * fb > 0:
        return None
    for _ in range(200):
        m = (a + b) / 2
        fm = f(m)
        if math.isnan(fm):
            return None
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
        if b - a < tol * max(1.0, abs(a)):
            break
    return (a + b) / 2


class Busqueda:
    """The stage's relations with the wall temperature Twc and T6 as the unknowns searched: the
    length follows from the length relation itself (explicit in T2, T6 and Twc), T2 from the
    wall relation by bisection; the T6 and T2 relations remain."""

    def __init__(self, modelo):
        self.m = modelo

    def largo(self, T2, T6, Twc):
        return self.m.estado(T2, T6, 0.0, Twc)["largo"]

    def pared(self, T2, T6, Twc):
        CL = self.largo(T2, T6, Twc)
        if not CL < L:
            return -math.inf  # a length beyond the tube: too much heat, T2 too high
        return self.m.estado(T2, T6, CL, Twc)["pared"]

    def punto(self, T6, Twc, tol=1e-13):
        """T2, the length and the state at (T6, Twc); None where the wall relation has no root."""
        T1 = self.m.T1
        T2 = biseccion(lambda t: self.pared(t, T6, Twc), T1 + 1e-9 * (Twc - T1), Twc, tol)
        if T2 is None:
            return None
        CL = self.largo(T2, T6, Twc)
        return T2, CL, self.m.estado(T2, T6, CL, Twc)

    def r6(self, T6, Twc):
        p = self.punto(T6, Twc, 1e-11)
        return math.nan if p is None else p[2]["T6"]

    def curva(self, T6, a, b, n):
        """The roots in Twc of the T6 relation between a and b, by a scan of n steps."""
        raices = []
        xs = [a + (b - a) * i / n for i in range(n + 1)]
        fs = [self.r6(T6, x) for x in xs]
        for i in range(n):
            if fs[i] * fs[i + 1] < 0:
                r = biseccion(lambda x: self.r6(T6, x), xs[i], xs[i + 1], 1e-13)
                if r is not None:
                    raices.append(r)
        return raices

    def r2(self, T6, Twc):
        p = self.punto(T6, Twc)
        return math.nan if p is None else p[2]["T2"]

    def sobre_curva(self, T6, cerca, ancho):
        """The root of the T6 relation nearest to Twc = cerca, looked for within ancho of it."""
        rs = self.curva(T6, cerca - ancho, cerca + ancho, 8)
        return min(rs, key=lambda r: abs(r - cerca)) if rs else None

    def soluciones(self, n6=40, nw=60):
        """Every physical solution found, by increasing T6: (T2, T6, length, Twc, state)."""
        T1, Ts = self.m.T1, self.m.Ts
        curvas = []
        for k in range(1, n6):
            T6 = T1 + (Ts - T1) * k / n6
            curvas.append((T6, self.curva(T6, T1 + 1e-6, Ts - 1e-6, nw)))
        halladas = []
        paso = (Ts - T1) / nw
        for (a, ra), (b, rb) in zip(curvas, curvas[1:]):
            for wa in ra:
                if not rb:
                    continue
                wb = min(rb, key=lambda r: abs(r - wa))
                if abs(wb - wa) > 2 * paso:
                    continue  # not the same branch of the curve
                fa, fb = self.r2(a, wa), self.r2(b, wb)
                if not fa * fb < 0:
                    continue
                ancho = abs(wb - wa) + paso
                for _ in range(60):
                    c = (a + b) / 2
                    wc = self.sobre_curva(c, (wa + wb) / 2, ancho)
                    if wc is None:
                        break
                    fc = self.r2(c, wc)
                    if (fc < 0) == (fa < 0):
                        a, wa, fa = c, wc, fc
                    else:
                        b, wb = c, wc
                    ancho = abs(wb - wa) + 1e-9
                    if b - a < 1e-12:
                        break
                T6 = (a + b) / 2
                Twc = self.sobre_curva(T6, (wa + wb) / 2, abs(wb - wa) + 1e-9)
                if Twc is None:
                    continue
                T2, CL, s = self.punto(T6, Twc)
                if T1 < T2 < Ts and T1 < T6 < Ts and 0 < CL <= L and s["Ti"] < Twc < Ts:
                    halladas.append((T2, T6, CL, Twc, s))
        return sorted(halladas, key=lambda h: h[1])


def main():
    tablas = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")
    print("# T1 rot psig | T2 T6 Lsat Twc mevap | residuos pared largo T6 T2 (K, m, K, K)")
    for t1, rot, psig in CASOS:
        halladas = Busqueda(Modelo(tablas, t1, rot, psig)).soluciones()
        caso = f"{t1:g} {rot} {psig}"
        if not halladas:
            print(f"{caso} | sin solucion")
        for T2, T6, CL, Twc, s in halladas:
            print(f"{caso} | {T2:.6f} {T6:.6f} {CL:.6f} {Twc:.6f} {s['mevap']:.8f} | "
                  f"{s['pared']:.1e} {s['largo']:.1e} {s['T6']:.1e} {s['T2']:.1e}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

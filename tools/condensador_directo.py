#!/usr/bin/env python3
"""The condenser's equations and the evaporator's superheating section solved directly, apart
from the engine, as a check of its answers.

    tools/condensador_directo.py [TABLES_DIR] [--casos FILE] [-j N]

Reads the property tables bd.txt ... bd4.txt of TABLES_DIR (default: data/ beside this script's
folder) and solves, in double precision throughout, each case of CONDENSADOR and EVAPORADOR
(or of FILE: lines "condensador T1 Pamb psig rot" and "evaporador T1 Pamb psig level method
mevap", in the units below). Prints one line per case:

    condensador T1 Pamb psig rot | T2 T6 Lsat Twc mevap | T6 - T1 | residuals
    evaporador T1 Pamb psig level method mevap | raiz (or sin raiz) | T4 Twi DTmlsc Mconde

The condenser: every physical solution of the stage's four relations (wall, length, T6, T2),
written as the log-mean relations they stand for, by increasing T6, or "sin solucion". The
evaporator: for the vapour flow the condenser takes up (as the engine's resultados.txt gives
it), the lowest root of the superheating section's relation LMTD(Twi - TsatPamb, Twi - T4) =
DTmlsc below the inner wall, each pass's walls and preheating length settled exactly (the wall
itself where the root lies closer to it than 1e-12 K: DTmlsc positive there); or, where DTmlsc
is not positive at the wall, "sin raiz" with DTmlsc there and the steam flow condensed with no
superheat. The engine's tests compare its answers with the committed output of this script
(tests/engine/condensador_directo.txt).

Everything here is written afresh from the model's formulas: its own reading and straight-line
interpolation of the tables, double precision throughout (the engine's model functions work in
single precision); only the inputs are taken as the engine reads them, as floats.

The condenser's search: T6 and the wall temperature Twc are the unknowns scanned; the length
follows from the length relation, T2 from the wall relation; the zero curve of the T6 relation
is found on rows of T6 spaced geometrically in T6 - T1 from 1e-6 K up and in TsatPamb - T6,
besides a uniform grid, by a scan in Twc over columns uniform and spaced geometrically below
TsatPamb, the edges of the domain where the wall relation has a root closed in on; the branches
of the curve are paired from row to row (with rows put between two rows that differ in their
number of branches), and the sign changes of the T2 relation along each are refined by halving
T6 along the branch.
"""
import argparse
import bisect
import math
import multiprocessing
import os
import struct
import sys

# Condenser cases: T1 (ºC), ambient pressure (mmHg), operating pressure (psig), rotameter
# reading.
CONDENSADOR = [
    # Refused, or answered on a higher branch, by the third attempt with a uniform grid.
    (41.77, 687.4, 6.0, 20.36),
    (47.89, 728.49, 6.3, 5.4),
    (50.0, 697.3, 5, 3),
    (70.0, 697.3, 10, 3),
    (73.1, 682.57, 25.3, 5.1),
    # Answered by the third attempt with a uniform grid.
    (25.0, 697.3, 10, 30),
    (35.0, 697.3, 10, 30),
    (25.0, 697.3, 10, 20),
    (30.0, 697.3, 25, 27),
    (40.0, 697.3, 40, 27),
    (60.0, 697.3, 20, 6),
    # A T1 sweep at 10 psig, where the lowest branch comes within 1e-4 K of T1.
    (78.0, 697.3, 10, 6),
    (79.0, 697.3, 10, 6),
    (80.0, 697.3, 10, 6),
    (81.0, 697.3, 10, 6),
    (82.0, 697.3, 10, 12),
    (83.0, 697.3, 10, 12),
    (84.0, 697.3, 10, 12),
    (83.0, 697.3, 10, 30),
    # Near the tube's end.
    (92.5, 697.3, 15, 21),
    # The same, refused on the grid of columns alone: the states lie in a band of Twc between
    # two of its columns, 3.2 to 3.3 mm from the tube's end.
    (82.5, 697.3, 2, 30),
    (85.0, 697.3, 2, 24),
    (86.868, 662.7, 3.715, 22.26),
    # 2.0 to 2.6 mm from the tube's end: the branch lies wholly between two rows of T6 (95 ºC),
    # or ends between two rows a few thousandths of a kelvin of T6 after the solution.
    (95.0, 697.3, 10, 3),
    (90.0, 697.3, 2, 21),
    (87.5, 697.3, 2, 30),
    # T6 above 97.84 ºC, where the tube-side Reynolds number takes the vapour's viscosity.
    (79.4444, 779.49, 1.32, 27),
    # Without a solution.
    (20.0, 697.3, 10, 30),
    (22.5, 697.3, 25, 30),
]
# Evaporator cases: T1 (ºC), ambient pressure (mmHg), operating pressure (psig), level (cm),
# method (1 the new correlation, otherwise the literature equations), and the vapour flow
# (kg/s) as the engine's resultados.txt gives it.
EVAPORADOR = [
    (76.5, 697.3, 10, 73, 1, 0.0063132),  # the T4 loop stepped over the root
    (37.5, 697.3, 5, 73, 1, 0.0033539),
    (92.5, 697.3, 2, 73, 0, 0.0007075),  # the same with the literature equations
    (67.5, 697.3, 2, 73, 1, 0.0062253),  # the root within a float of the wall
    (28.0, 697.3, 10, 73, 1, 0.0169588),  # the loop converged: the root it found
    (25.0, 745, 10, 73, 1, 0.0128701),  # DTmlsc negative at the wall: no root
]

L = 1.12  # condenser tube length, m
LE = 1.47  # evaporator tube length, m
N = 19
DE = 0.0254
DI = 0.02118
PI = 3.141592654
G = 9.81


def f32(x):
    """x as the float the engine reads from PASS.txt."""
    return struct.unpack("f", struct.pack("f", x))[0]


class Tabla:
    def __init__(self, ruta, ancho):
        numeros = [float(v) for v in open(ruta).read().split()]
        self.filas = [numeros[i:i + ancho] for i in range(0, len(numeros), ancho)]
        self.claves = {}

    def valor(self, x, y, clave):
        """Column y (from 1) at the key `clave` of column x: the straight line through the row
        before the first row whose key is not below `clave` and that row (the first two rows
        at or below the first key, the last two above the last)."""
        if x not in self.claves:
            self.claves[x] = [f[x - 1] for f in self.filas]
        c = self.claves[x]
        i = min(max(bisect.bisect_left(c, clave), 1), len(c) - 1)
        a, b = self.filas[i - 1], self.filas[i]
        return a[y - 1] + (clave - a[x - 1]) / (b[x - 1] - a[x - 1]) * (b[y - 1] - a[y - 1])


class Propiedades:
    """The property codes: (table, key column, value column)."""

    CODIGOS = {
        1: ("bd2", 1, 2), 2: ("bd2", 1, 5), 3: ("bd4", 1, 3), 4: ("bd", 1, 3),
        5: ("bd2", 2, 10), 6: ("bd", 1, 2), 7: ("bd4", 1, 4), 8: ("bd", 1, 4),
        9: ("bd2", 2, 6), 10: ("bd", 1, 5), 11: ("bd2", 2, 8), 12: ("bd4", 1, 5),
        13: ("bd2", 2, 3), 14: ("bd2", 2, 4), 15: ("bd3", 1, 2), 17: ("bd", 1, 6),
        18: ("bd4", 1, 6), 19: ("bd2", 2, 11), 20: ("bd2", 2, 12),
    }

    def __init__(self, tablas):
        self.t = {"bd": Tabla(os.path.join(tablas, "bd.txt"), 6),
                  "bd2": Tabla(os.path.join(tablas, "bd2.txt"), 12),
                  "bd3": Tabla(os.path.join(tablas, "bd3.txt"), 3),
                  "bd4": Tabla(os.path.join(tablas, "bd4.txt"), 6)}

    def __call__(self, codigo, clave):
        t, x, y = self.CODIGOS[codigo]
        return self.t[t].valor(x, y, clave)


def pw(x, y):
    """x to the power y, a real number or ValueError (never a complex number)."""
    return math.pow(x, y)


def lmtd(a, b):
    """Log-mean of two differences of one sign; NaN otherwise."""
    if not (a > 0 and b > 0) and not (a < 0 and b < 0):
        return math.nan
    if abs(a - b) < 1e-12 * abs(a):
        return (a + b) / 2
    return (a - b) / math.log(a / b)


def reynolds_tubos(p, mevap, T, Ts):
    """The tube-side Reynolds number of mevap, its viscosity at the mean of Ts and T: the
    liquid's up to 97.84 ºC, the saturated liquid's at Ts above it, the vapour's elsewhere above
    it (in the condenser too, where T is T6)."""
    codigo = 8 if T <= 97.84 else 9 if T == Ts else 7
    return 4 * mevap / (p(codigo, (Ts + T) / 2) * 1.26423971582268)


def raiz(f, a, fa, b, fb, tol):
    """A root of f between a and b, where fa and fb (either may be infinite) differ in sign:
    regula falsi with the Illinois change, halving where an end is infinite and every fourth
    step. None when f is not a number inside the bracket."""
    lado = 0
    for paso in range(400):
        if abs(b - a) <= tol:
            break
        if math.isfinite(fa) and math.isfinite(fb) and paso % 4 != 3:
            m = b - fb * (b - a) / (fb - fa)
            if not min(a, b) < m < max(a, b):
                m = (a + b) / 2
        else:
            m = (a + b) / 2
        fm = f(m)
        if math.isnan(fm):
            return None
        if fm == 0:
            return m
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
            if lado == 1:
                fb /= 2
            lado = 1
        else:
            b, fb = m, fm
            if lado == -1:
                fa /= 2
            lado = -1
    return (a + b) / 2


class Condiciones:
    def __init__(self, p, t1, pamb_mmhg, psig):
        self.p = p
        self.T1 = f32(t1)
        self.Pamb = f32(pamb_mmhg) / 750.103
        self.Pop = self.Pamb + f32(psig) * 0.06896
        self.Ts = p(1, self.Pamb)
        self.Top = p(1, self.Pop)
        self.hfg = p(2, self.Pamb)


class Condensador(Condiciones):
    def __init__(self, p, t1, pamb_mmhg, psig, rot):
        super().__init__(p, t1, pamb_mmhg, psig)
        self.Q = (f32(rot) * 1.171 - 0.2806) * 0.00379 / 60
        bajo = self.Pop < 1.56512
        self.juego_sec = (7.959, 0.5698, -0.8) if bajo else (10157, -0.10211, -0.77)
        self.juego_c = (6.0904, 0.4925, 0.33333) if bajo else (6450, 0.0648, -0.8)

    def coraza(self, re, ti, tw, twof, juego):
        a, n, m = juego
        p = self.p
        tm = (ti + self.T1) / 2
        twm = (tw + twof) / 2
        return (p(10, tm) * a / 4.3203257205567684 * pw(re, n) * pw(p(17, tm), m) *
                pw(p(8, tm) / p(8, twm), 0.14))

    def reynolds_coraza(self, ti, t):
        return self.p(6, self.T1) * self.Q * 1.371703416276774 / (
            self.p(8, (t + ti) / 2) * 0.08309660800000002)

    def calores(self, T2, T6):
        T1, Ts, p = self.T1, self.Ts, self.p
        qcond = (T2 - T1) * p(4, (T1 + T2) / 2) * p(6, T1) * self.Q
        cps = p(4, (Ts + T6) / 2)
        mevap = qcond / (cps * (Ts - T6) + self.hfg)
        return qcond, mevap, cps * mevap * (Ts - T6), self.hfg * mevap

    def largo(self, mevap, qsat, Twc):
        tf = (Twc + self.Ts) / 2
        kl, dl, vl = self.p(11, tf), self.p(13, tf), self.p(9, tf)
        hisat = 1.47 * pw(dl * dl * kl ** 3 * 12.402191612220493 / (4 * mevap * vl), 0.333333)
        return qsat / (hisat * PI * DI * N * abs(self.Ts - Twc)), hisat

    def pared(self, T2, T6, Twc):
        """The wall relation at T2, the length following from the length relation; minus
        infinity where the length reaches the tube's end."""
        qcond, mevap, qsec, qsat = self.calores(T2, T6)
        CL, _ = self.largo(mevap, qsat, Twc)
        if not CL < L:
            return -math.inf
        ti = (T2 - self.T1) / L * (L - CL) + self.T1
        twof = (self.T1 + T6) / 2
        hosec = self.coraza(self.reynolds_coraza(ti, self.T1), ti, Twc, twof, self.juego_sec)
        return lmtd(Twc - ti, twof - self.T1) - qsec / (hosec * PI * DE * (L - CL) * N)

    def estado(self, T2, T6, Twc):
        """Every quantity of the stage at (T2, T6, Twc), the length from the length relation:
        the residuals of the wall, T6 and T2 relations (K), the length and the vapour flow."""
        T1, Ts, p = self.T1, self.Ts, self.p
        qcond, mevap, qsec, qsat = self.calores(T2, T6)
        CL, hisat = self.largo(mevap, qsat, Twc)
        twof = (T1 + T6) / 2
        ti = (T2 - T1) / L * (L - CL) + T1
        hosec = self.coraza(self.reynolds_coraza(ti, T1), ti, Twc, twof, self.juego_sec)
        dtmlose = qsec / (hosec * PI * DE * (L - CL) * N)
        rei = reynolds_tubos(p, mevap, T6, Ts)
        tb = (T6 + Ts) / 2
        vlb = p(8, tb)
        grupo = (pw(G, 0.66666) * pw(p(6, tb), 1.33333) * p(10, tb) ** 2 * p(4, tb) /
                 (pw(1000 * vlb, 0.33333) * (L - CL)))
        hise = 0.5 * pw(rei, 1 / 9) * pw(grupo, 0.33333) * pw(vlb / p(8, (Twc + twof) / 2), 0.14)
        hibec = (hisat * CL + hise * (L - CL)) / L
        dtmlbc = qcond / (hibec * N * PI * DI * L)
        dtmlise = qsec / (qcond / dtmlbc - qsat / (Ts - Twc))
        hoc = self.coraza(self.reynolds_coraza(T2, T1), T2, Twc, twof, self.juego_c)
        dtmlo = qcond / (hoc * N * PI * DE * L)
        dtsat = qsat / (qcond / dtmlo - qsec / dtmlose)
        return dict(mevap=mevap, Ti=ti, Lsat=CL,
                    pared=lmtd(Twc - ti, twof - T1) - dtmlose,
                    T6=lmtd(Ts - Twc, T6 - twof) - dtmlise,
                    T2=lmtd(Twc - ti, Twc - T2) - dtsat)

    def punto(self, T6, Twc):
        """T2 and the state at (T6, Twc); None where the wall relation has no root for T2
        between T1 and Twc."""
        T1 = self.T1
        try:
            fb = self.pared(Twc, T6, Twc)
            fa = lmtd(Twc - T1, (T1 + T6) / 2 - T1)
            if not (fa > 0 and fb < 0):
                return None
            T2 = raiz(lambda t: self.pared(t, T6, Twc), T1, fa, Twc, fb, 1e-12 * Twc)
            if T2 is None:
                return None
            s = self.estado(T2, T6, Twc)
        except (ZeroDivisionError, ValueError, OverflowError):
            return None
        if not all(math.isfinite(s[k]) for k in ("T6", "T2", "pared")):
            return None
        return T2, s

    def r6(self, T6, Twc):
        p = self.punto(T6, Twc)
        return (math.nan, None) if p is None else (p[1]["T6"], p)


def eje(lo, hi, n, d_bajo, d_alto, decada):
    """lo + (hi - lo) k / n; lo + d and hi - d for d spaced geometrically from d_bajo and
    d_alto up; strictly between lo and hi, sorted."""
    v = {lo + (hi - lo) * k / n for k in range(1, n)}
    for d0, signo, base in ((d_bajo, 1, lo), (d_alto, -1, hi)):
        d = d0
        while d0 and d < hi - lo:
            v.add(base + signo * d)
            d *= 10 ** (1 / decada)
    return sorted(x for x in v if lo < x < hi)


class Busqueda:
    def __init__(self, c):
        self.c = c
        Ts, T1 = c.Ts, c.T1
        self.filas = eje(T1, Ts, 40, 1e-6, 1e-3, 5)
        self.columnas = eje(T1, Ts, 60, 0, 1e-4, 6)
        self.ancho = (Ts - T1) / 60

    def raices(self, T6, columnas):
        """The roots in Twc of the T6 relation at T6 over the columns, the edges of the domain
        closed in on: [(Twc, r2)]."""
        r6 = lambda w: self.c.r6(T6, w)[0]
        vals = [r6(w) for w in columnas]
        out = []
        for (x0, f0), (x1, f1) in zip(zip(columnas, vals), zip(columnas[1:], vals[1:])):
            if math.isnan(f0) != math.isnan(f1):
                a, b = (x0, x1) if not math.isnan(f0) else (x1, x0)
                fa = f0 if not math.isnan(f0) else f1
                for _ in range(40):
                    m = (a + b) / 2
                    fm = r6(m)
                    if math.isnan(fm):
                        b = m
                    else:
                        a, fa = m, fm
                x0, f0, x1, f1 = ((x0, f0, a, fa) if not math.isnan(f0) else (a, fa, x1, f1))
            if f0 * f1 < 0:
                w = raiz(r6, x0, f0, x1, f1, 1e-12 * x1)
                if w is not None:
                    p = self.c.r6(T6, w)[1]
                    if p is not None:
                        out.append((w, p[1]["T2"]))
        return out

    def en_la_rama(self, T6, wa, wb, ancho):
        lo, hi = min(wa, wb) - ancho, max(wa, wb) + ancho
        cols = sorted({lo + (hi - lo) * k / 12 for k in range(13)} |
                      {w for w in self.columnas if lo < w < hi})
        cols = [w for w in cols if self.c.T1 < w < self.c.Ts]
        rs = self.raices(T6, cols)
        medio = (wa + wb) / 2
        return min(rs, key=lambda r: abs(r[0] - medio)) if rs else None

    def refinar(self, a, b):
        """The solution between two points (T6, Twc, r2) of one branch whose T2 relations
        differ in sign, by halving T6 along the branch."""
        ancho = abs(a[1] - b[1]) + self.ancho
        for _ in range(80):
            if abs(b[0] - a[0]) < 1e-13 * b[0]:
                break
            t6 = (a[0] + b[0]) / 2
            r = self.en_la_rama(t6, a[1], b[1], ancho)
            if r is None:
                if abs(b[0] - a[0]) > 1e-6:
                    return None
                break  # the bracket is already closer than the branch's Twc can be settled
            m = (t6, r[0], r[1])
            if (m[2] < 0) == (a[2] < 0):
                a = m
            else:
                b = m
            ancho = max(abs(a[1] - b[1]) * 2, 1e-6)
        return a if abs(a[2]) < abs(b[2]) else b

    def entre(self, fa, fb, nivel, halladas):
        (ta, ra), (tb, rb) = fa, fb
        if len(ra) != len(rb) and nivel < 6:
            tm = (math.sqrt((ta - self.c.T1) * (tb - self.c.T1)) + self.c.T1
                  if ta - self.c.T1 < (self.c.Ts - self.c.T1) / 40 else (ta + tb) / 2)
            fm = (tm, self.raices(tm, self.columnas))
            self.entre(fa, fm, nivel + 1, halladas)
            self.entre(fm, fb, nivel + 1, halladas)
            return
        libres = list(ra)
        for w, r2 in rb:
            if not libres:
                break
            j = min(range(len(libres)), key=lambda k: abs(libres[k][0] - w))
            wa, r2a = libres[j]
            if len(ra) != len(rb) and abs(wa - w) > 2 * self.ancho:
                continue
            del libres[j]
            if r2a * r2 < 0:
                s = self.refinar((ta, wa, r2a), (tb, w, r2))
                if s is not None:
                    halladas.append(s)

    def soluciones(self):
        """Every physical solution found, by increasing T6: (T2, T6, length, Twc, state)."""
        c = self.c
        filas = [(t, self.raices(t, self.columnas)) for t in self.filas]
        candidatas = []
        for fa, fb in zip(filas, filas[1:]):
            self.entre(fa, fb, 0, candidatas)
        halladas = []
        for T6, Twc, _ in candidatas:
            p = c.punto(T6, Twc)
            if p is None:
                continue
            T2, s = p
            if (c.T1 < T2 < c.Ts and c.T1 < T6 < c.Ts and 0 < s["Lsat"] <= L and
                    s["Ti"] < Twc < c.Ts and abs(s["T2"]) < 1e-5):
                halladas.append((T2, T6, s["Lsat"], Twc, s))
        return sorted(halladas, key=lambda h: h[1])


class Evaporador(Condiciones):
    def __init__(self, p, t1, pamb_mmhg, psig, nivel, metodo, mevap):
        super().__init__(p, t1, pamb_mmhg, psig)
        self.nivel = f32(nivel) / 100
        self.metodo = metodo
        self.mevap = mevap

    def rei(self, T):
        return reynolds_tubos(self.p, self.mevap, T, self.Ts)

    def hisee(self, re, lse, twi, T):
        p, tb = self.p, (T + self.Ts) / 2
        k, pr, mu, muw = ((p(10, tb), p(17, tb), p(8, tb), p(8, twi)) if T < self.Ts else
                          (p(12, tb), p(18, tb), p(7, tb), p(7, twi)))
        if re > 2100:
            return (k * 0.116 / DI * (pw(re, 0.67) - 125) * pw(pr, 0.33) *
                    (pw(lse / DI, -0.67) + 1) * pw(mu / muw, 0.14))
        return k * 1.86 / DI * pw(pr * re * DI / lse, 0.33333) * pw(mu / muw, 0.14)

    def pasada(self, T4):
        """The evaporator at the supposed T4, each wall and the preheating length at the fixed
        point of its own relation: (Twi, DTmlsc, Mconde)."""
        p, Ts, T1, m = self.p, self.Ts, self.T1, self.mevap
        qsc = p(3, (T4 + Ts) / 2) * m * (T4 - Ts) if T4 > Ts else 0.0
        qse = p(4, (Ts + T1) / 2) * m * (Ts - T1)
        qsat = self.hfg * m
        qevap = qse + qsat + qsc
        mconde = qevap / p(2, self.Pop)
        two = self.Top - 1
        for _ in range(200):
            tf = (two + self.Top) / 2
            k, rho, mu = p(11, tf), p(13, tf), p(9, tf)
            ho = pw(rho * rho * (k ** 3 * 14.873260951388124) / (mu * 4 * mconde), 0.33333) * 1.47
            nuevo = self.Top - qevap / (ho * N * PI * DE * LE)
            if abs(nuevo - two) < 1e-13 * two:
                break
            two = nuevo
        twi = two - 4
        for _ in range(200):
            kt = p(15, (twi + two) / 2)
            nuevo = two - math.log(1.1992445703493861) * (qevap / (kt * 175.48936565244))
            if abs(nuevo - twi) < 1e-13 * twi:
                break
            twi = nuevo
        dtmlsei = (T1 - Ts) / math.log((twi - Ts) / (twi - T1))
        if self.metodo == 1:
            re = self.rei(Ts)
            g1 = (p(11, Ts) * 0.0083 * LE / 0.0004485924 * re * self.hfg * p(9, Ts) /
                  ((twi - Ts) * p(11, Ts)))
            dl, dv = p(13, Ts), p(14, Ts)
            g2 = pw((dl - dv) * 0.004400691444000001 / p(5, Ts), 0.25)
            g3 = pw(dv * 0.00009320664478392001 * (dl - dv) / p(9, Ts) ** 2, -0.5)
            g4 = pw(self.nivel / DI, -0.0008)
            hibe = g4 * (g3 * (g2 * g1)) * p(19, Ts)
        else:
            dT = twi - Ts
            a = (p(20, Ts) * dT / (p(19, Ts) * (self.hfg * 0.013))) ** 3
            hisat = pw((p(13, Ts) - p(14, Ts)) * G / p(5, Ts), 0.5) * (self.hfg * p(9, Ts) / dT) * a
            lsat = qsat / (hisat * PI * DI * N * abs(Ts - twi))
            lse = 0.85
            for _ in range(500):
                hise = self.hisee(self.rei(T1), lse, twi, T1)
                nuevo = qse / (hise * PI * DI * N * dtmlsei)
                if abs(nuevo - lse) < 1e-14:
                    break
                lse = nuevo
            hsc = self.hisee(self.rei(T4), LE - lse - lsat, twi, T4)
            hibe = (hise * lse + hisat * lsat + hsc * ((LE - lsat) - lse)) / LE
        dtmli = qevap / (hibe * N * PI * DI * LE)
        dtmlsc = qsc / (qevap / dtmli - qse / dtmlsei - qsat / (twi - Ts))
        return twi, dtmlsc, mconde

    def r4(self, T4):
        twi, dtmlsc, _ = self.pasada(T4)
        return lmtd(twi - self.Ts, twi - T4) - dtmlsc if T4 < twi else math.nan

    def resolver(self):
        """The lowest root of the superheating relation below the wall: ("raiz", T4, Twi,
        DTmlsc, Mconde), or ("sin raiz", TsatPamb, Twi, DTmlsc at the wall, Mconde with no
        superheat)."""
        Ts = self.Ts
        # The wall: where T4 reaches the inner wall temperature of its own pass.
        a, b = Ts, self.Top
        for _ in range(200):
            m = (a + b) / 2
            if m < self.pasada(m)[0]:
                a = m
            else:
                b = m
        pared = a
        # From the boiling point up, in steps, then geometrically towards the wall.
        puntos = [Ts + (pared - Ts) * k / 400 for k in range(1, 400)]
        d = (pared - Ts) / 400
        while d > 1e-12:
            d /= 2
            puntos.append(pared - d)
        anterior = (Ts + 1e-9, self.r4(Ts + 1e-9))
        for t in puntos:
            f = self.r4(t)
            if anterior[1] > 0 and f <= 0:
                t4 = raiz(self.r4, anterior[0], anterior[1], t, f, 1e-13 * t)
                twi, dtmlsc, mconde = self.pasada(t4)
                return "raiz", t4, twi, dtmlsc, mconde
            anterior = (t, f)
        twi, dtmlsc, mconde = self.pasada(pared)
        if dtmlsc > 0:
            # The log-mean reaches DTmlsc closer to the wall than 1e-12 K: the root is the wall.
            return "raiz", pared, twi, dtmlsc, mconde
        return "sin raiz", Ts, twi, dtmlsc, self.pasada(Ts)[2]


def caso(args):
    tablas, tipo, v = args
    p = Propiedades(tablas)
    if tipo == "condensador":
        t1, pamb, psig, rot = v
        halladas = Busqueda(Condensador(p, t1, pamb, psig, rot)).soluciones()
        nombre = f"condensador {t1:g} {pamb:g} {psig:g} {rot:g}"
        if not halladas:
            return [f"{nombre} | sin solucion"]
        return [f"{nombre} | {T2:.6f} {T6:.6f} {CL:.6f} {Twc:.6f} {s['mevap']:.8f} | "
                f"{T6 - f32(t1):.3g} | {s['pared']:.1e} {s['T6']:.1e} {s['T2']:.1e}"
                for T2, T6, CL, Twc, s in halladas]
    t1, pamb, psig, nivel, metodo, mevap = v
    r = Evaporador(p, t1, pamb, psig, nivel, metodo, mevap).resolver()
    nombre = f"evaporador {t1:g} {pamb:g} {psig:g} {nivel:g} {metodo} {mevap:.7f}"
    que, T4, twi, dtmlsc, mconde = r
    return [f"{nombre} | {que} | {T4:.6f} {twi:.6f} {dtmlsc:.6f} {mconde:.8f}"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tablas", nargs="?", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data"))
    ap.add_argument("--casos")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 1)
    a = ap.parse_args()
    trabajo = []
    if a.casos:
        for linea in open(a.casos):
            campos = linea.split()
            if campos and not campos[0].startswith("#"):
                v = tuple(float(x) for x in campos[1:])
                if campos[0] == "evaporador":
                    v = v[:4] + (int(v[4]),) + v[5:]
                trabajo.append((a.tablas, campos[0], v))
    else:
        trabajo = ([(a.tablas, "condensador", v) for v in CONDENSADOR] +
                   [(a.tablas, "evaporador", v) for v in EVAPORADOR])
    with multiprocessing.Pool(a.j) as pool:
        salidas = pool.map(caso, trabajo, chunksize=1)
    print("# condensador T1 Pamb psig rot | T2 T6 Lsat Twc mevap | T6 - T1 | residuos pared T6 T2"
          " (K)")
    print("# evaporador T1 Pamb psig nivel metodo mevap | raiz o sin raiz | T4 Twi DTmlsc Mconde")
    for lineas in salidas:
        for linea in lineas:
            print(linea)
    return 0


if __name__ == "__main__":
    sys.exit(main())

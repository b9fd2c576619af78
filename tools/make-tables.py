#!/usr/bin/python3
"""Writes the installation data of TERVAL SIMULATOR.

Property tables of the engine (bd.txt, bd2.txt, bd3.txt, bd4.txt) from the IAPWS
formulations of water and steam (python3-iapws: IAPWS-IF97 for the thermodynamic
properties, IAPWS 2008 viscosity, IAPWS 2011 thermal conductivity, IAPWS 2014 surface
tension) and from handbook data of the tube metal; barometer correction tables of the
front end (temperatura.txt, latitud.txt) from the standard corrections of a mercury
barometer.

Before anything is written, the linear interpolation between the rows (as the engine does
it, on single-precision numbers) is compared with the formulation between and on the rows,
and nothing is written when a tolerance is exceeded.

    make-tables.py [--out DIR] [--check-only] [--quiet]

DIR defaults to the data folder beside this script's folder. data/README.md describes
the files.
"""

import argparse
import math
import os
import struct
import sys

try:
    from iapws import IAPWS97
    from iapws.iapws97 import _PSat_T, _TSat_P
except ImportError:  # reported by main(); the tests skip on this
    IAPWS97 = None

# ---------------------------------------------------------------------------------------
# Units and states

ATM_MPA = 0.101325  # pressure of the liquid and vapour tables, MPa (1 atm)
K0 = 273.15
T_TRIPLE = 0.01  # ºC, first row of the saturation table

# Rows of the tables, ºC. Spacing chosen so that the interpolation stays within the
# tolerances below; check() proves it for every interval.
LIQUID_ROWS = [float(t) for t in range(0, 201, 2)]
# Vapour densities bend most at low temperatures: 1 K steps up to 20 ºC there.
SATURATION_ROWS = [T_TRIPLE] + [float(t) for t in range(1, 20)] + [
    float(t) for t in range(20, 201, 2)
]
VAPOUR_ROWS = [float(t) for t in range(0, 20)] + [float(t) for t in range(20, 251, 2)]

# Tolerances of the interpolated values against the formulation: relative, except the
# saturation temperature (absolute, K).
TOL_THERMO = 0.002  # densities, specific heats, latent heat
TOL_TRANSPORT = 0.01  # viscosity, thermal conductivity, Prandtl number, surface tension
TOL_TSAT_K = 0.1

SAMPLES_PER_INTERVAL = 16


def boiling_point():
    """Boiling point at 1 atm, ºC."""
    return _TSat_P(ATM_MPA) - K0


def state_props(w):
    """The properties of one IAPWS97 phase object, SI units."""
    return {
        "rho": w.rho,
        "cp": w.cp * 1000.0,
        "mu": w.mu,
        "k": w.k,
        "pr": w.Prandt,
        "h": w.h * 1000.0,
    }


def liquid(t):
    """Liquid water at 1 atm below the boiling point, saturated liquid from it on."""
    if t < boiling_point():
        return state_props(IAPWS97(T=t + K0, P=ATM_MPA))
    return state_props(IAPWS97(T=t + K0, x=0).Liquid)


def vapour(t):
    """Saturated vapour up to the boiling point at 1 atm, steam at 1 atm above it."""
    if t <= boiling_point():
        return state_props(IAPWS97(T=t + K0, x=1).Vapor)
    return state_props(IAPWS97(T=t + K0, P=ATM_MPA))


def saturation(t):
    """Water and steam at saturation at temperature t, ºC."""
    sat_liquid = IAPWS97(T=t + K0, x=0)
    sat_vapour = IAPWS97(T=t + K0, x=1)
    lq = state_props(sat_liquid.Liquid)
    vp = state_props(sat_vapour.Vapor)
    return {
        "p": _PSat_T(t + K0) * 10.0,  # MPa to bar
        "rho_l": lq["rho"],
        "rho_v": vp["rho"],
        "hfg": vp["h"] - lq["h"],
        "mu_l": lq["mu"],
        "mu_v": vp["mu"],
        "k_l": lq["k"],
        "k_v": vp["k"],
        "sigma": sat_liquid.sigma,
        "pr_l": lq["pr"],
        "cp_l": lq["cp"],
    }


# Columns after the key: (name, function of the state dict, tolerance or None).
LIQUID_COLUMNS = [
    ("liquid density", lambda s: s["rho"], TOL_THERMO),
    ("liquid specific heat", lambda s: s["cp"], TOL_THERMO),
    ("liquid viscosity", lambda s: s["mu"], TOL_TRANSPORT),
    ("liquid thermal conductivity", lambda s: s["k"], TOL_TRANSPORT),
    ("liquid Prandtl number", lambda s: s["pr"], TOL_TRANSPORT),
]
SATURATION_COLUMNS = [  # after the temperature, column 2
    ("saturated-liquid density", lambda s: s["rho_l"], TOL_THERMO),
    ("saturated-vapour density", lambda s: s["rho_v"], TOL_THERMO),
    ("latent heat", lambda s: s["hfg"], TOL_THERMO),
    ("saturated-liquid viscosity", lambda s: s["mu_l"], TOL_TRANSPORT),
    ("saturated-vapour viscosity", lambda s: s["mu_v"], TOL_TRANSPORT),
    ("saturated-liquid thermal conductivity", lambda s: s["k_l"], TOL_TRANSPORT),
    ("saturated-vapour thermal conductivity", lambda s: s["k_v"], TOL_TRANSPORT),
    ("surface tension", lambda s: s["sigma"], TOL_TRANSPORT),
    ("saturated-liquid Prandtl number", lambda s: s["pr_l"], TOL_TRANSPORT),
    ("saturated-liquid specific heat", lambda s: s["cp_l"], TOL_THERMO),
]
VAPOUR_COLUMNS = [
    ("vapour density", lambda s: s["rho"], TOL_THERMO),
    ("vapour specific heat", lambda s: s["cp"], TOL_THERMO),
    ("vapour viscosity", lambda s: s["mu"], TOL_TRANSPORT),
    ("vapour thermal conductivity", lambda s: s["k"], TOL_TRANSPORT),
    ("vapour Prandtl number", lambda s: s["pr"], TOL_TRANSPORT),
]

# Tube wall: AISI 304 stainless steel, Incropera, DeWitt, Bergman and Lavine, Fundamentals
# of Heat and Mass Transfer, Table A.1: (temperature K, conductivity W/(m K), specific
# heat J/(kg K)). The engine interpolates linearly between these handbook points.
WALL_POINTS_K = [(200.0, 12.6, 402.0), (300.0, 14.9, 477.0), (400.0, 16.6, 515.0),
                 (600.0, 19.8, 557.0)]

# ---------------------------------------------------------------------------------------
# Barometer corrections

HG_EXPANSION = 1.818e-4  # cubic expansion of mercury, 1/K
BRASS_EXPANSION = 1.84e-5  # linear expansion of the brass scale, 1/K
STANDARD_GRAVITY = 9.80665  # m/s²
LATITUDE_DEG = 10.0
READINGS_MMHG = [680.0, 700.0, 720.0, 740.0]
BAROMETER_TEMPS_C = [float(t) for t in range(20, 35)]
CORNER_CELL = 0.0  # row 1, column 1 of temperatura.txt: not a table value


def temperature_correction(reading, t):
    """Amount to subtract from a mercury-column reading (brass scale true at 0 ºC) taken
    at t ºC, to reduce it to 0 ºC, in the unit of the reading."""
    return reading * (HG_EXPANSION - BRASS_EXPANSION) * t / (1.0 + HG_EXPANSION * t)


def gravity_at(latitude_deg):
    """Normal gravity at sea level, International Gravity Formula 1980 (GRS80), m/s²."""
    phi = math.radians(latitude_deg)
    return 9.780327 * (1.0 + 0.0053024 * math.sin(phi) ** 2 -
                       0.0000058 * math.sin(2.0 * phi) ** 2)


def gravity_correction(reading, latitude_deg=LATITUDE_DEG):
    """Amount to subtract from a reading taken where gravity is below standard gravity."""
    return reading * (STANDARD_GRAVITY - gravity_at(latitude_deg)) / STANDARD_GRAVITY


# ---------------------------------------------------------------------------------------
# Writing


def fmt(x):
    """Seven significant digits: more than a single-precision reader keeps of the
    formulation's own accuracy, and the same text on every run."""
    text = "%.7g" % x
    return "0" if text == "-0" else text


def fmt_fixed(x, decimals):
    return "%.*f" % (decimals, x)


def lines(rows):
    return "".join(" ".join(fmt(v) for v in row) + "\n" for row in rows)


def liquid_rows():
    rows = []
    for t in with_boiling_point(LIQUID_ROWS):
        s = liquid(t)
        rows.append([t] + [f(s) for _, f, _ in LIQUID_COLUMNS])
    return rows


def saturation_rows():
    rows = []
    for t in SATURATION_ROWS:
        s = saturation(t)
        rows.append([s["p"], t] + [f(s) for _, f, _ in SATURATION_COLUMNS])
    return rows


def vapour_rows():
    rows = []
    for t in with_boiling_point(VAPOUR_ROWS):
        s = vapour(t)
        rows.append([t] + [f(s) for _, f, _ in VAPOUR_COLUMNS])
    return rows


def wall_rows():
    return [[tk - K0, k, cp] for tk, k, cp in WALL_POINTS_K]


def with_boiling_point(temps):
    """The state changes at the boiling point (the properties bend there), so it is a row
    of its own and no interpolation reaches across it."""
    tb = float(fmt(boiling_point()))
    return sorted(set(temps) | {tb})


def temperature_table_text():
    out = [" ".join([fmt(CORNER_CELL)] + [fmt(p) for p in READINGS_MMHG])]
    for t in BAROMETER_TEMPS_C:
        out.append(" ".join([fmt(t)] + [
            fmt_fixed(temperature_correction(p, t), 4) for p in READINGS_MMHG]))
    return "\n".join(out) + "\n"


def latitude_table_text():
    return (" ".join(fmt(p) for p in READINGS_MMHG) + "\n" +
            " ".join(fmt_fixed(gravity_correction(p), 4) for p in READINGS_MMHG) + "\n")


def build():
    """All six files as {name: text}."""
    return {
        "bd.txt": lines(liquid_rows()),
        "bd2.txt": lines(saturation_rows()),
        "bd3.txt": lines(wall_rows()),
        "bd4.txt": lines(vapour_rows()),
        "temperatura.txt": temperature_table_text(),
        "latitud.txt": latitude_table_text(),
    }


# ---------------------------------------------------------------------------------------
# Checking the interpolation


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def parse_rows(text, width):
    """Rows of single-precision numbers, as the engine holds them."""
    numbers = [f32(float(tok)) for tok in text.split()]
    if len(numbers) % width:
        raise ValueError("partial last row")
    return [numbers[i:i + width] for i in range(0, len(numbers), width)]


def interpolate(rows, x, y, key):
    """The engine's lookup: the first row whose key reaches `key`, paired with the row
    before it (the last two rows beyond the end)."""
    i = 1
    while i < len(rows) - 1 and rows[i][x] < key:
        i += 1
    prev, cur = rows[i - 1], rows[i]
    return prev[y] - (prev[x] - key) / (prev[x] - cur[x]) * (prev[y] - cur[y])


def worst_errors(rows, key_col, columns, truth, key_to_state):
    """For every column: the worst error of the interpolated value against the formulation,
    at the rows and at SAMPLES_PER_INTERVAL points inside every interval, and the key where
    it occurs. columns: (index, name, tolerance, relative)."""
    worst = {name: (0.0, None) for _, name, _, _ in columns}
    for a, b in zip(rows, rows[1:]):
        for n in range(SAMPLES_PER_INTERVAL + 1):
            key = a[key_col] + (b[key_col] - a[key_col]) * n / SAMPLES_PER_INTERVAL
            if n == 0 and a is not rows[0]:
                continue  # each row once, as the end of the interval before
            state = key_to_state(key)
            for col, name, _, relative in columns:
                want = truth(col, state)
                got = interpolate(rows, key_col, col, f32(key))
                err = abs(got - want) / abs(want) if relative else abs(got - want)
                if err > worst[name][0]:
                    worst[name] = (err, key)
    return worst


def check(files):
    """Worst interpolation errors of the four property tables against the formulation.
    Returns a list of (file, column name, worst error, key, tolerance, relative)."""
    report = []

    def collect(fname, worst, columns):
        for _, name, tol, relative in columns:
            err, key = worst[name]
            report.append((fname, name, err, key, tol, relative))

    def single(fname, width, column_defs, state_fn):
        rows = parse_rows(files[fname], width)
        columns = [(i + 1, name, tol, True) for i, (name, _, tol) in enumerate(column_defs)]
        truth = lambda col, s: column_defs[col - 1][1](s)
        collect(fname, worst_errors(rows, 0, columns, truth, state_fn), columns)

    single("bd.txt", 6, LIQUID_COLUMNS, liquid)
    single("bd4.txt", 6, VAPOUR_COLUMNS, vapour)

    rows = parse_rows(files["bd2.txt"], 12)
    # Keyed by saturation temperature (codes 5, 9, 11, 13, 14, 19, 20 and the unread ones).
    columns = [(i + 2, name, tol, True) for i, (name, _, tol) in enumerate(SATURATION_COLUMNS)]
    truth = lambda col, s: SATURATION_COLUMNS[col - 2][1](s)
    collect("bd2.txt", worst_errors(rows, 1, columns, truth, saturation), columns)
    # Keyed by pressure (codes 1 and 2).
    by_pressure = [(1, "saturation temperature by pressure", TOL_TSAT_K, False),
                   (4, "latent heat by pressure", TOL_THERMO, True)]

    def at_pressure(p_bar):
        t = _TSat_P(p_bar / 10.0) - K0
        return {"t": t, "hfg": saturation(t)["hfg"]}

    truth = lambda col, s: s["t"] if col == 1 else s["hfg"]
    collect("bd2.txt", worst_errors(rows, 0, by_pressure, truth, at_pressure), by_pressure)
    return report


def failures(report):
    return [r for r in report if not r[2] <= r[4]]


def print_report(report, out):
    for fname, name, err, key, tol, relative in report:
        figure = "%.4f %%" % (100 * err) if relative else "%.4f K" % err
        limit = "%.1f %%" % (100 * tol) if relative else "%.1f K" % tol
        out.write("%-8s %-40s worst %-10s (limit %s) at key %.6g\n" %
                  (fname, name, figure, limit, key))


# ---------------------------------------------------------------------------------------


def main(argv):
    default_out = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                               "data")
    parser = argparse.ArgumentParser(description="Writes the property and correction tables.")
    parser.add_argument("--out", default=default_out, help="folder to write the tables to")
    parser.add_argument("--check-only", action="store_true",
                        help="check the tables in --out against the formulation; write nothing")
    parser.add_argument("--quiet", action="store_true", help="print only failures")
    args = parser.parse_args(argv)

    if IAPWS97 is None:
        sys.stderr.write("make-tables: the Python module iapws is missing "
                         "(Debian package python3-iapws, or pip install iapws)\n")
        return 2

    if args.check_only:
        files = {}
        for name in ("bd.txt", "bd2.txt", "bd4.txt"):
            with open(os.path.join(args.out, name), encoding="ascii") as f:
                files[name] = f.read()
    else:
        files = build()

    report = check(files)
    bad = failures(report)
    if not args.quiet:
        print_report(report, sys.stdout)
    if bad:
        sys.stderr.write("make-tables: interpolation error above its limit:\n")
        print_report(bad, sys.stderr)
        return 1
    if args.check_only:
        return 0

    os.makedirs(args.out, exist_ok=True)
    for name, text in files.items():
        # newline="\n": the same bytes on every system
        with open(os.path.join(args.out, name), "w", encoding="ascii", newline="\n") as f:
            f.write(text)
    if not args.quiet:
        print("written: " + ", ".join(files) + " in " + args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

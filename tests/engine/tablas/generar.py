#!/usr/bin/python3
"""Writes the small property tables the engine tests run on: a few rows of water and steam
data (IAPWS-IF97, from the iapws module) around the unit's operating point, and a made-up
stainless-steel wall table. Run it in this folder: python3 generar.py"""

from iapws import IAPWS97


def fila(valores):
    return " ".join("%.6g" % v for v in valores) + "\n"


# bd.txt: liquid water, compressed a little so that every row is liquid.
# T (ºC), density, specific heat (J/kg K), viscosity (Pa s), conductivity (W/m K), Prandtl
with open("bd.txt", "w") as f:
    for t in range(10, 130, 10):
        w = IAPWS97(T=t + 273.15, P=0.5)
        f.write(fila([t, w.rho, w.cp * 1000, w.mu, w.k, w.Prandt]))

# bd2.txt: saturation. P (bar), Tsat (ºC), liquid density, vapour density, latent heat (J/kg),
# liquid viscosity, vapour viscosity, liquid conductivity, vapour conductivity,
# surface tension (N/m), liquid Prandtl, liquid specific heat (J/kg K)
with open("bd2.txt", "w") as f:
    for t in (70, 80, 90, 95, 100, 105, 110, 115, 120, 130):
        l = IAPWS97(T=t + 273.15, x=0)
        v = IAPWS97(T=t + 273.15, x=1)
        f.write(fila([l.P * 10, t, l.rho, v.rho, (v.h - l.h) * 1000, l.mu, v.mu, l.k, v.k,
                      l.sigma, l.Prandt, l.cp * 1000]))

# bd3.txt: tube wall, typical stainless steel. T (ºC), conductivity (W/m K), density
with open("bd3.txt", "w") as f:
    for t, k in ((0, 14.0), (100, 16.2), (200, 17.6), (300, 19.0)):
        f.write(fila([t, k, 7900]))

# bd4.txt: steam at 0.8 bar, above its boiling point (93.5 ºC) in every row.
# T (ºC), density, specific heat (J/kg K), viscosity (Pa s), conductivity (W/m K), Prandtl
with open("bd4.txt", "w") as f:
    for t in (95, 100, 110, 120, 130, 150):
        s = IAPWS97(T=t + 273.15, P=0.08)
        f.write(fila([t, s.rho, s.cp * 1000, s.mu, s.k, s.Prandt]))

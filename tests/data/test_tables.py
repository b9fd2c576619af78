"""Checks of the committed data files: layout, the engine's key range, and values against
published steam-table figures. Needs no third-party module.

    test_tables.py DATA_DIR
"""

import os
import re
import sys
import unittest

DATA = None  # set from the command line

NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")

PSI_BAR = 0.06896
AMBIENT_BAR = (0.85, 1.0)  # absolute ambient pressure of the unit
GAUGE_PSI_MAX = 60.0


def read(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read().decode("ascii")


def rows_of(name, width):
    """The file's rows, checking that each line is one row of numbers only."""
    rows = []
    for n, line in enumerate(read(name).split("\n")[:-1], 1):
        fields = line.split(" ")
        for field in fields:
            if not NUMBER.match(field):
                raise AssertionError("%s line %d: %r is not a plain number" % (name, n, field))
        if len(fields) != width:
            raise AssertionError("%s line %d: %d numbers, expected %d" %
                                 (name, n, len(fields), width))
        rows.append([float(f) for f in fields])
    return rows


def lookup(name, width, key_col, value_col, key):
    """The engine's lookup, columns numbered from 1: the first row whose key reaches `key`,
    paired with the row before it; beyond the last row, the last two rows."""
    numbers = [float(tok) for tok in read(name).split()]
    rows = [numbers[i:i + width] for i in range(0, len(numbers), width)]
    x, y = key_col - 1, value_col - 1
    prev, cur = rows[0], rows[1]
    i = 1
    while cur[x] < key and i + 1 < len(rows):
        i += 1
        prev, cur = cur, rows[i]
    return prev[y] - (prev[x] - key) / (prev[x] - cur[x]) * (prev[y] - cur[y])


# Property code: (file, row width, key column, value column), as the engine reads them.
CODES = {
    1: ("bd2.txt", 12, 1, 2), 2: ("bd2.txt", 12, 1, 5), 3: ("bd4.txt", 6, 1, 3),
    4: ("bd.txt", 6, 1, 3), 5: ("bd2.txt", 12, 2, 10), 6: ("bd.txt", 6, 1, 2),
    7: ("bd4.txt", 6, 1, 4), 8: ("bd.txt", 6, 1, 4), 9: ("bd2.txt", 12, 2, 6),
    10: ("bd.txt", 6, 1, 5), 11: ("bd2.txt", 12, 2, 8), 12: ("bd4.txt", 6, 1, 5),
    13: ("bd2.txt", 12, 2, 3), 14: ("bd2.txt", 12, 2, 4), 15: ("bd3.txt", 3, 1, 2),
    17: ("bd.txt", 6, 1, 6), 18: ("bd4.txt", 6, 1, 6), 19: ("bd2.txt", 12, 2, 11),
    20: ("bd2.txt", 12, 2, 12),
}


def buscar(code, key):
    return lookup(*CODES[code], key)


class Layout(unittest.TestCase):
    def test_property_tables_have_their_row_widths_and_ascending_keys(self):
        for name, width, key_cols in [("bd.txt", 6, [0]), ("bd2.txt", 12, [0, 1]),
                                      ("bd3.txt", 3, [0]), ("bd4.txt", 6, [0])]:
            with self.subTest(file=name):
                rows = rows_of(name, width)
                self.assertGreaterEqual(len(rows), 2)
                for col in key_cols:
                    keys = [r[col] for r in rows]
                    for a, b in zip(keys, keys[1:]):
                        self.assertLess(a, b, "%s column %d not strictly ascending at %g" %
                                        (name, col + 1, a))

    def test_property_values_are_positive(self):
        # Every column but the temperature keys holds a pressure, density, heat, viscosity,
        # conductivity, tension or Prandtl number; a zero or negative one is a broken row.
        for name, width, first_value in [("bd.txt", 6, 1), ("bd2.txt", 12, 0),
                                         ("bd3.txt", 3, 1), ("bd4.txt", 6, 1)]:
            for row in rows_of(name, width):
                for v in row[first_value:]:
                    self.assertGreater(v, 0, "%s row %r" % (name, row))

    def test_temperature_correction_table(self):
        rows = rows_of("temperatura.txt", 5)
        self.assertEqual(len(rows), 16)
        readings = rows[0][1:]
        temps = [r[0] for r in rows[1:]]
        self.assertEqual((readings[0], readings[-1]), (680, 740))
        self.assertEqual(temps, [float(t) for t in range(20, 35)])
        self.assertTrue(all(a < b for a, b in zip(readings, readings[1:])))
        self.assertNotIn(rows[0][0], (temps[0], readings[0]))
        # The correction grows with the temperature and with the reading.
        for r in rows[1:]:
            self.assertTrue(all(0 < a < b for a, b in zip(r[1:], r[2:])), r)
        for col in range(1, 5):
            column = [r[col] for r in rows[1:]]
            self.assertTrue(all(a < b for a, b in zip(column, column[1:])))

    def test_latitude_correction_table(self):
        rows = rows_of("latitud.txt", 4)
        self.assertEqual(len(rows), 2)
        readings, corrections = rows
        self.assertLessEqual(readings[0], 680)
        self.assertGreaterEqual(readings[-1], 740)
        self.assertTrue(all(a < b for a, b in zip(readings, readings[1:])))
        self.assertTrue(all(0 < a < b for a, b in zip(corrections, corrections[1:])))


class Coverage(unittest.TestCase):
    """Every key the engine looks up for the unit's operating range lies above the first
    row of its table, with room for the iterations to wander."""

    def test_pressure_keys(self):
        pressures = [r[0] for r in rows_of("bd2.txt", 12)]
        pop_max = AMBIENT_BAR[1] + GAUGE_PSI_MAX * PSI_BAR
        self.assertLess(pressures[0], AMBIENT_BAR[0] / 10)
        self.assertGreater(pressures[-1], 2 * pop_max)

    def test_temperature_keys(self):
        # The coldest key is a mean of the cooling water (20 ºC at the least) with a wall;
        # the hottest is the shell steam's saturation temperature at the highest pressure.
        hottest_steam = buscar(1, AMBIENT_BAR[1] + GAUGE_PSI_MAX * PSI_BAR)
        self.assertGreater(hottest_steam, 150)
        for name, width, col in [("bd.txt", 6, 0), ("bd2.txt", 12, 1), ("bd3.txt", 3, 0),
                                 ("bd4.txt", 6, 0)]:
            with self.subTest(file=name):
                keys = [r[col] for r in rows_of(name, width)]
                self.assertLessEqual(keys[0], 1.0)
                self.assertGreaterEqual(keys[-1], hottest_steam + 40)


class SteamTableValues(unittest.TestCase):
    """Published figures (IAPWS-IF97 and IAPWS transport releases, as tabulated in
    standard steam tables) through the engine's own lookup."""

    def test_round_points(self):
        cases = [
            # (what, code, key, expected, relative tolerance)
            ("boiling point at 1.01325 bar, ºC", 1, 1.01325, 99.974, 0.0002),
            ("boiling point at 1 bar, ºC", 1, 1.0, 99.606, 0.0002),
            ("boiling point at 5 bar, ºC", 1, 5.0, 151.84, 0.0002),
            ("latent heat at 1.01325 bar, J/kg", 2, 1.01325, 2256.4e3, 0.001),
            ("latent heat at 1 bar, J/kg", 2, 1.0, 2257.5e3, 0.001),
            ("latent heat at 5 bar, J/kg", 2, 5.0, 2108.0e3, 0.001),
            ("liquid density at 25 ºC, kg/m³", 6, 25.0, 997.05, 0.0005),
            ("liquid specific heat at 25 ºC, J/(kg K)", 4, 25.0, 4181.3, 0.001),
            ("liquid viscosity at 25 ºC, Pa s", 8, 25.0, 890.0e-6, 0.005),
            ("liquid conductivity at 25 ºC, W/(m K)", 10, 25.0, 0.6072, 0.005),
            ("liquid Prandtl number at 25 ºC", 17, 25.0, 6.13, 0.01),
            ("saturated-liquid density at 100 ºC, kg/m³", 13, 100.0, 958.35, 0.0005),
            ("saturated-vapour density at 100 ºC, kg/m³", 14, 100.0, 0.5981, 0.002),
            ("surface tension at 25 ºC, N/m", 5, 25.0, 0.07197, 0.002),
            ("surface tension at 100 ºC, N/m", 5, 100.0, 0.05891, 0.002),
            ("saturated-liquid specific heat at 100 ºC, J/(kg K)", 20, 100.0, 4216.0, 0.002),
            ("steam specific heat at 1 atm, 150 ºC, J/(kg K)", 3, 150.0, 1986.0, 0.01),
            ("tube-wall conductivity at 100 ºC, W/(m K)", 15, 100.0, 16.1, 0.02),
        ]
        for what, code, key, expected, tol in cases:
            with self.subTest(what):
                got = buscar(code, key)
                self.assertLess(abs(got - expected) / expected, tol,
                                "%s: %g, expected %g" % (what, got, expected))

    def test_liquid_and_vapour_tables_meet_the_saturation_table(self):
        # Above the boiling point the liquid table holds saturated liquid, and below it the
        # vapour table holds saturated vapour: the same values as the saturation table.
        for liquid_code, sat_code, t in [(6, 13, 130.0), (8, 9, 150.0), (10, 11, 120.0),
                                         (4, 20, 140.0), (17, 19, 110.0)]:
            with self.subTest(codes=(liquid_code, sat_code), t=t):
                self.assertAlmostEqual(buscar(liquid_code, t) / buscar(sat_code, t), 1, 5)
        sat_vapour_viscosity = lookup("bd2.txt", 12, 2, 7, 60.0)
        self.assertAlmostEqual(buscar(7, 60.0) / sat_vapour_viscosity, 1, 5)

    def test_latitude_correction_matches_the_constant_at_740(self):
        # At exactly 740 mmHg the front end subtracts the constant 1.87 mmHg instead of
        # using the table; the table must agree with it there.
        readings, corrections = rows_of("latitud.txt", 4)
        self.assertEqual(readings[-1], 740)
        self.assertAlmostEqual(corrections[-1], 1.87, delta=0.005)


if __name__ == "__main__":
    DATA = sys.argv.pop(1)
    unittest.main()

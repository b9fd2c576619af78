#!/usr/bin/env python3
"""Runs two builds of kalvex side by side on the same inputs and reports every difference.

    bench/comparar.py OLD_KALVEX NEW_KALVEX TABLES_DIR [--aleatorios N] [--semilla S]

The inputs are the whole grid of rejilla.py and N random inputs inside the engine's ranges
(default 600): every field varied, the inlet temperature in K, ºC and ºF, methods 1 and 0 (and
now and then another integer, which means the literature equations too). Each input runs once
with each engine, each in a fresh directory holding the tables and PASS.txt; compared are the
exit code, standard output (the trace), standard error, and every file left in the directory,
byte for byte. Prints the count of inputs that differ and the first of them; exit code 1 when
any differs.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rejilla  # noqa: E402

# The engine's ranges, as engine/rangos.h gives them (T1 in ºC).
T1_MIN, T1_MAX = 20.0, 97.84


def de_la_rejilla():
    for t1, rot, psig, metodo in rejilla.casos():
        yield f"{t1} 25 697.3 {psig} 73 {rot} {metodo} 2\n"


def aleatorios(n, semilla):
    r = random.Random(semilla)
    for _ in range(n):
        unidad = r.choice((1, 2, 3))
        t1 = r.uniform(T1_MIN, T1_MAX)
        if unidad == 1:
            t1 = t1 + 273.15
        elif unidad == 3:
            t1 = t1 * 9 / 5 + 32
        metodo = r.choice((1, 0, 1, 0, 1, 0, -1, 2))
        campos = (
            f"{t1:.{r.randint(0, 4)}f}",
            f"{r.uniform(0, 50):.{r.randint(0, 3)}f}",
            f"{r.uniform(400, 800):.{r.randint(0, 4)}f}",
            f"{r.uniform(0.01, 211):.{r.randint(2, 3)}f}",
            f"{r.uniform(0.1, 147):.{r.randint(1, 2)}f}",
            f"{r.uniform(3, 30):.{r.randint(0, 2)}f}",
            str(metodo),
            str(unidad),
        )
        yield " ".join(campos) + "\n"


def correr(kalvex, tablas, pass_txt):
    with tempfile.TemporaryDirectory(prefix="kalvex-comparar-") as d:
        for t in rejilla.TABLAS:
            shutil.copy(os.path.join(tablas, t), d)
        with open(os.path.join(d, "PASS.txt"), "w") as f:
            f.write(pass_txt)
        p = subprocess.run([kalvex], cwd=d, capture_output=True, timeout=600)
        ficheros = {}
        for nombre in sorted(os.listdir(d)):
            with open(os.path.join(d, nombre), "rb") as f:
                ficheros[nombre] = f.read()
        return p.returncode, p.stdout, p.stderr, ficheros


def comparar(viejo, nuevo, tablas, pass_txt):
    a = correr(viejo, tablas, pass_txt)
    b = correr(nuevo, tablas, pass_txt)
    que = [n for n, x, y in zip(("exit code", "trace", "standard error", "files"), a, b) if x != y]
    return pass_txt, a[0], que


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("viejo")
    ap.add_argument("nuevo")
    ap.add_argument("tablas")
    ap.add_argument("--aleatorios", type=int, default=600)
    ap.add_argument("--semilla", type=int, default=18)
    a = ap.parse_args()
    viejo, nuevo = os.path.abspath(a.viejo), os.path.abspath(a.nuevo)
    entradas = list(de_la_rejilla()) + list(aleatorios(a.aleatorios, a.semilla))
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as ex:
        filas = list(ex.map(lambda p: comparar(viejo, nuevo, a.tablas, p), entradas))
    distintas = [f for f in filas if f[2]]
    codigos = {}
    for f in filas:
        codigos[f[1]] = codigos.get(f[1], 0) + 1
    print(f"{len(filas)} inputs ({len(filas) - a.aleatorios} of the grid, {a.aleatorios} random, "
          f"seed {a.semilla}); exit codes of the old engine: " +
          ", ".join(f"{k}: {v}" for k, v in sorted(codigos.items())))
    print(f"inputs that differ: {len(distintas)}")
    for pass_txt, _, que in distintas[:10]:
        print(f"  PASS.txt {pass_txt.strip()!r}: {', '.join(que)}")
    return 1 if distintas else 0


if __name__ == "__main__":
    sys.exit(main())

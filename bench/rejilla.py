#!/usr/bin/env python3
"""Runs kalvex over a grid of operating conditions and prints for which of them it answers.

    bench/rejilla.py KALVEX TABLES_DIR [--csv FILE]

The grid is the range the front end accepts: inlet temperature T1 from 20 to 95 ºC in steps of
2.5, rotameter readings 3 to 30 in steps of 3, operating pressure 2, 5, 10, 15, 20, 25, 30, 35 and
40 psig, both evaporator methods; ambient 25 ºC and 697.3 mmHg, level 73 cm. For each run it
records the exit code, the wall time, the SHA-256 of the trace and of resultados.txt, and which
condenser attempt answered: the first, the second ("again": the trace starts the condenser again
from other start values) or the third ("direct": its equations solved directly).
"""
import argparse
import collections
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

TABLAS = ("bd.txt", "bd2.txt", "bd3.txt", "bd4.txt")
T1S = [20 + 2.5 * i for i in range(31)]


def casos():
    for t1 in T1S:
        for rot in range(3, 31, 3):
            for psig in (2, 5, 10, 15, 20, 25, 30, 35, 40):
                for metodo in (1, 0):
                    yield t1, rot, psig, metodo


def correr(kalvex, tablas, caso):
    t1, rot, psig, metodo = caso
    with tempfile.TemporaryDirectory(prefix="kalvex-rejilla-") as d:
        for t in TABLAS:
            shutil.copy(os.path.join(tablas, t), d)
        with open(os.path.join(d, "PASS.txt"), "w") as f:
            f.write(f"{t1} 25 697.3 {psig} 73 {rot} {metodo} 2\n")
        a = time.monotonic()
        p = subprocess.run([kalvex], cwd=d, capture_output=True, timeout=600)
        dt = time.monotonic() - a
        res = os.path.join(d, "resultados.txt")
        hres = ""
        t2 = t6 = ""
        if os.path.exists(res):
            datos = open(res, "rb").read()
            hres = hashlib.sha256(datos).hexdigest()
            fila = datos.split(b"\r\n")[8].split()
            t2, t6 = fila[0].decode(), fila[4].decode()
        intento2 = b"otros valores de partida" in p.stdout
        directo = b"El condensador se resuelve directamente: " in p.stdout
        return (caso, p.returncode, dt, hashlib.sha256(p.stdout).hexdigest(), hres, t2, t6,
                intento2, directo)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kalvex")
    ap.add_argument("tablas")
    ap.add_argument("--csv")
    a = ap.parse_args()
    kalvex = os.path.abspath(a.kalvex)
    lista = list(casos())
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as ex:
        filas = list(ex.map(lambda c: correr(kalvex, a.tablas, c), lista))
    if a.csv:
        with open(a.csv, "w") as f:
            f.write("T1,rot,psig,method,exit,seconds,trace_sha256,results_sha256,T2,T6,again,"
                    "direct\n")
            for c, rc, dt, ht, hr, t2, t6, i2, d in filas:
                f.write(f"{c[0]},{c[1]},{c[2]},{c[3]},{rc},{dt:.3f},{ht},{hr},{t2},{t6},"
                        f"{int(i2)},{int(d)}\n")
    codigos = collections.Counter(f[1] for f in filas)
    n = len(filas)
    print(f"{n} runs; exit codes: " +
          ", ".join(f"{k}: {v} ({100.0 * v / n:.1f} %)" for k, v in sorted(codigos.items())))
    bien = [f for f in filas if f[1] == 0]
    por_intento = [sum(1 for f in bien if not f[7]),
                   sum(1 for f in bien if f[7] and not f[8]),
                   sum(1 for f in bien if f[8])]
    print(f"answered: {len(bien)} ({100.0 * len(bien) / n:.1f} %); by the first condenser attempt "
          f"{por_intento[0]}, by the second {por_intento[1]}, by the third (its equations solved "
          f"directly) {por_intento[2]}")
    print(f"slowest run: {max(f[2] for f in filas):.2f} s")
    print("T1 (ºC)  answered / runs")
    for t1 in T1S:
        de_t1 = [f for f in filas if f[0][0] == t1]
        bien = sum(1 for f in de_t1 if f[1] == 0)
        print(f"{t1:7g}  {bien:3d} / {len(de_t1)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs kalvex over a grid of operating conditions and prints for which of them it answers.

    bench/rejilla.py KALVEX TABLES_DIR [--csv FILE] [--sin-traza]

The grid is the range the front end accepts: inlet temperature T1 from 20 to 95 ºC in steps of
2.5, rotameter readings 3 to 30 in steps of 3, operating pressure 2, 5, 10, 15, 20, 25, 30, 35 and
40 psig, both evaporator methods; ambient 25 ºC and 697.3 mmHg, level 73 cm. For each run it
records the exit code, the wall time, the SHA-256 of the trace and of resultados.txt, and which
condenser attempt answered: the first, the second ("again": the trace starts the condenser again
from other start values) or the third ("direct": its equations solved directly).

With --sin-traza it also runs every case with that option and compares the two runs: exit code,
standard error and resultados.txt byte for byte, and whether the line of a condenser solved
directly is written in both; the standard output of the run without trace is recorded in the
CSV (trace_sha256 is always the run with its trace).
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
LINEA_DIRECTO = b"El condensador se resuelve directamente: "
T1S = [20 + 2.5 * i for i in range(31)]


def casos():
    for t1 in T1S:
        for rot in range(3, 31, 3):
            for psig in (2, 5, 10, 15, 20, 25, 30, 35, 40):
                for metodo in (1, 0):
                    yield t1, rot, psig, metodo


def una_corrida(kalvex, tablas, caso, opciones):
    t1, rot, psig, metodo = caso
    with tempfile.TemporaryDirectory(prefix="kalvex-rejilla-") as d:
        for t in TABLAS:
            shutil.copy(os.path.join(tablas, t), d)
        with open(os.path.join(d, "PASS.txt"), "w") as f:
            f.write(f"{t1} 25 697.3 {psig} 73 {rot} {metodo} 2\n")
        a = time.monotonic()
        p = subprocess.run([kalvex] + opciones, cwd=d, capture_output=True, timeout=600)
        dt = time.monotonic() - a
        res = os.path.join(d, "resultados.txt")
        datos = open(res, "rb").read() if os.path.exists(res) else None
        return p, dt, datos


def correr(kalvex, tablas, caso, sin_traza):
    p, dt, datos = una_corrida(kalvex, tablas, caso, [])
    hres = ""
    t2 = t6 = ""
    if datos is not None:
        hres = hashlib.sha256(datos).hexdigest()
        fila = datos.split(b"\r\n")[8].split()
        t2, t6 = fila[0].decode(), fila[4].decode()
    intento2 = b"otros valores de partida" in p.stdout
    directo = LINEA_DIRECTO in p.stdout
    fila = [caso, p.returncode, dt, hashlib.sha256(p.stdout).hexdigest(), hres, t2, t6, intento2,
            directo, hashlib.sha256(p.stderr).hexdigest()]
    if sin_traza:
        q, dq, datos_q = una_corrida(kalvex, tablas, caso, ["--sin-traza"])
        lineas = [l for l in p.stdout.split(b"\n") if l.startswith(LINEA_DIRECTO)]
        iguales = (q.returncode == p.returncode and q.stderr == p.stderr and datos_q == datos and
                   q.stdout == b"".join(l + b"\n" for l in lineas))
        fila += [dq, hashlib.sha256(q.stdout).hexdigest(), len(q.stdout), iguales, len(p.stdout)]
    return fila


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kalvex")
    ap.add_argument("tablas")
    ap.add_argument("--csv")
    ap.add_argument("--sin-traza", action="store_true")
    a = ap.parse_args()
    kalvex = os.path.abspath(a.kalvex)
    lista = list(casos())
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as ex:
        filas = list(ex.map(lambda c: correr(kalvex, a.tablas, c, a.sin_traza), lista))
    if a.csv:
        with open(a.csv, "w") as f:
            f.write("T1,rot,psig,method,exit,seconds,trace_sha256,results_sha256,T2,T6,again,"
                    "direct,stderr_sha256")
            f.write(",seconds_without_trace,stdout_without_trace_sha256,"
                    "stdout_without_trace_bytes,same_without_trace\n" if a.sin_traza else "\n")
            for c, rc, dt, ht, hr, t2, t6, i2, d, he, *sin in filas:
                f.write(f"{c[0]},{c[1]},{c[2]},{c[3]},{rc},{dt:.3f},{ht},{hr},{t2},{t6},"
                        f"{int(i2)},{int(d)},{he}")
                f.write(f",{sin[0]:.3f},{sin[1]},{sin[2]},{int(sin[3])}\n" if sin else "\n")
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
    if a.sin_traza:
        iguales = sum(1 for f in filas if f[13])
        print(f"with --sin-traza: {iguales} of {n} runs the same (exit code, standard error, "
              f"resultados.txt; on standard output only the line of a condenser solved directly, "
              f"which {sum(1 for f in filas if f[12] > 0)} runs write); trace "
              f"{sum(f[14] for f in filas) / 2**20:.1f} MiB in all; summed run time "
              f"{sum(f[2] for f in filas):.1f} s with the trace, {sum(f[10] for f in filas):.1f} s "
              f"without")
    print("T1 (ºC)  answered / runs")
    for t1 in T1S:
        de_t1 = [f for f in filas if f[0][0] == t1]
        bien = sum(1 for f in de_t1 if f[1] == 0)
        print(f"{t1:7g}  {bien:3d} / {len(de_t1)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

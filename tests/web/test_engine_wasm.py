#!/usr/bin/env python3
"""The engine compiled to WebAssembly, run by Node, against the native kalvex: for every case
the same exit code, the same standard output and standard error, and the same resultados.txt
(or none on both sides), byte for byte.

    test_engine_wasm.py KALVEX KALVEX_JS NODE TABLES_DIR [--random N] [--seed S] [--part K/N]

The cases: a sample of the benchmark grid (the range the window accepts), random conditions
anywhere in the engine's ranges written in varied number forms (exponents, signs, blanks,
one value a line), and inputs the engine refuses. The native runs are made side by side; the
WebAssembly ones one after the other in one Node process (run-wasm.js), each a fresh instance
of the engine in its own directory. --part K/N compares every N-th case from the K-th, so
that N tests can share the cases.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

TABLES = ("bd.txt", "bd2.txt", "bd3.txt", "bd4.txt")
# The longest a run of either engine may take.
RUN_LIMIT = 120
# Every run on V8's baseline compiler only, as a short process of its own runs: no run starts
# on code that earlier runs of this process had optimised (where a NaN may come out with the
# other sign), whatever the Node.js (Debian 12's is 18, which has no switch for the cache of
# compiled modules).
NODE_FLAGS = ["--liftoff", "--no-wasm-tier-up", "--no-wasm-dynamic-tiering"]


def grid_sample():
    """Every 19th point of the benchmark grid: T1 20 to 95 ºC, rotameter 3 to 30, 2 to 40 psig,
    both methods; ambient 25 ºC and 697.3 mmHg, level 73 cm."""
    points = [(20 + 2.5 * i, rot, psig, method)
              for i in range(31) for rot in range(3, 31, 3)
              for psig in (2, 5, 10, 15, 20, 25, 30, 35, 40) for method in (1, 0)]
    return [(f"grid T1={t1} rot={rot} psig={psig} method={m}",
             f"{t1} 25 697.3 {psig} 73 {rot} {m} 2\n") for t1, rot, psig, m in points[::19]]


def number(rng, v):
    """A value in one of the forms a PASS.txt may hold."""
    form = rng.randrange(6)
    if form == 0:
        return f"{v:.6e}"
    if form == 1:
        return f"+{v:.4f}"
    if form == 2:
        return repr(float(f"{v:.9g}"))
    if form == 3:
        return f"{v:.2f}"
    return f"{v:.7g}"


def random_cases(count, seed):
    rng = random.Random(seed)
    cases = []
    for i in range(count):
        unit = rng.choice((1, 2, 3))
        t1c = rng.uniform(20, 97.84)
        t1 = {1: t1c + 273.15, 2: t1c, 3: t1c * 9 / 5 + 32}[unit]
        # Half the cases near the conditions the model answers, half anywhere in range.
        if i % 2 == 0:
            tamb, pamb = rng.uniform(20, 34), rng.uniform(680, 740)
            psig, level, rot = rng.uniform(5, 40), rng.uniform(20, 147), rng.randint(3, 30)
            t1 = {1: 273.15, 2: 0, 3: 32}[unit] + (rng.uniform(30, 80) * (9 / 5 if unit == 3 else 1))
        else:
            tamb, pamb = rng.uniform(0, 50), rng.uniform(400, 800)
            psig, level, rot = rng.uniform(0.01, 211), rng.uniform(0.5, 147), rng.uniform(3, 30)
        method = rng.choice((1, 0, 1, 2, -1))
        fields = [number(rng, t1), number(rng, tamb), number(rng, pamb), number(rng, psig),
                  number(rng, level), number(rng, rot), str(method), str(unit)]
        sep = rng.choice((" ", "  ", "\t", "\n", " \r\n"))
        end = rng.choice(("\r\n", "\n", "", " \n\n"))
        cases.append((f"random {i}", sep.join(fields) + end))
    return cases


def refused_cases():
    """Inputs the engine refuses, each with what it should say."""
    design = "25 25 695.3856 10 73 12 1 2\r\n"
    return [
        ("decimal comma", "25,5 25 695.3856 10 73 12 1 2\r\n"),
        ("T1 out of range", "19.9 25 695.3856 10 73 12 1 2\r\n"),
        ("pressure out of range", "25 25 695.3856 0 73 12 1 2\r\n"),
        ("level above the tubes", "25 25 695.3856 10 147.5 12 1 2\r\n"),
        ("rotameter off its scale", "25 25 695.3856 10 73 31 1 2\r\n"),
        ("unit code 4", "25 25 695.3856 10 73 12 1 4\r\n"),
        ("method not an integer", "25 25 695.3856 10 73 12 1.0 2\r\n"),
        ("a ninth value", "25 25 695.3856 10 73 12 1 2 7\r\n"),
        ("seven values", "25 25 695.3856 10 73 12 1\r\n"),
        ("hexadecimal", "0x19 25 695.3856 10 73 12 1 2\r\n"),
        ("nan", "nan 25 695.3856 10 73 12 1 2\r\n"),
        ("huge", "25 25 1e39 10 73 12 1 2\r\n"),
        ("empty file", ""),
        ("no PASS.txt", None),
        ("the condenser's equations solved directly", "90 25 697.3 10 73 12 1 2\r\n"),
        ("no physical solution", "20 25 697.3 10 73 30 1 2\r\n"),
        ("a property table missing", design, {"drop": "bd2.txt"}),
        ("a property table with a letter", design, {"spoil": "bd4.txt"}),
        ("a property table not a file", design, {"dir": "bd.txt"}),
        ("PASS.txt a named pipe", None, {"fifo": "PASS.txt"}),
        ("a property table a named pipe", design, {"fifo": "bd3.txt"}),
        ("--help", design, {"args": ["--help"]}),
        ("an argument", design, {"args": ["x"]}),
    ]


def prepare(directory, tables, case):
    name, text = case[0], case[1]
    extra = case[2] if len(case) > 2 else {}
    for t in TABLES:
        if t in (extra.get("drop"), extra.get("fifo")):
            continue
        if t == extra.get("dir"):
            os.mkdir(os.path.join(directory, t))
            continue
        shutil.copy(os.path.join(tables, t), directory)
    if "spoil" in extra:
        with open(os.path.join(directory, extra["spoil"]), "ab") as f:
            f.write(b"\n12.5 x\n")
    if text is not None:
        with open(os.path.join(directory, "PASS.txt"), "w", newline="") as f:
            f.write(text)
    if "fifo" in extra:
        os.mkfifo(os.path.join(directory, extra["fifo"]))
    return extra.get("args", [])


def results_of(directory):
    path = os.path.join(directory, "resultados.txt")
    return open(path, "rb").read() if os.path.isfile(path) else None


def run_native(kalvex, directory, extra):
    p = subprocess.run([kalvex] + extra, cwd=directory, capture_output=True, timeout=RUN_LIMIT)
    return p.returncode, p.stdout, p.stderr, results_of(directory)


def run_wasm(args, directories, extras, top):
    """Every case's run of kalvex.js, one after the other in one Node process (run-wasm.js):
    [(exit code, standard output, standard error, resultados.txt)], or what went wrong when
    the runs did not all end, each within RUN_LIMIT."""
    runs = [{"dir": d, "args": a, "stdout": d + ".stdout", "stderr": d + ".stderr"}
            for d, a in zip(directories, extras)]
    runs_json, ended_jsonl = os.path.join(top, "runs.json"), os.path.join(top, "ended.jsonl")
    with open(runs_json, "w") as f:
        json.dump(runs, f)
    driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run-wasm.js")
    said_txt = os.path.join(top, "node.txt")
    with open(said_txt, "wb") as said:
        node = subprocess.Popen([args.node, *NODE_FLAGS, driver,
                                 args.kalvex_js, runs_json, ended_jsonl],
                                stdout=said, stderr=subprocess.STDOUT)
    # Each run has RUN_LIMIT from the end of the one before.
    ended, since = 0, time.monotonic()
    while node.poll() is None:
        time.sleep(0.1)
        now = ended_runs(ended_jsonl)
        if now != ended:
            ended, since = now, time.monotonic()
        elif time.monotonic() - since > RUN_LIMIT:
            node.kill()
            node.wait()
            return f"kalvex.js did not end in {RUN_LIMIT} s in the run of {directories[ended]}"
    lines = []
    if os.path.isfile(ended_jsonl):
        with open(ended_jsonl) as f:
            lines = f.read().splitlines()
    if node.returncode != 0 or len(lines) != len(runs):
        with open(said_txt, "rb") as f:
            said = f.read().decode(errors="replace")
        return (f"run-wasm.js ended with exit code {node.returncode} after {len(lines)} of "
                f"{len(runs)} runs: {said[-2000:]}")
    answers = []
    for line, run in zip(lines, runs):
        outcome = json.loads(line)
        with open(run["stdout"], "rb") as f:
            stdout = f.read()
        with open(run["stderr"], "rb") as f:
            stderr = f.read()
        if outcome["crash"] is not None:
            stderr += b"\n[kalvex.js crashed: " + outcome["crash"].encode() + b"]"
        answers.append((outcome["exitCode"], stdout, stderr, results_of(run["dir"])))
    return answers


def ended_runs(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n")
    except FileNotFoundError:
        return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kalvex")
    ap.add_argument("kalvex_js")
    ap.add_argument("node")
    ap.add_argument("tables")
    ap.add_argument("--random", type=int, default=240)
    ap.add_argument("--seed", type=int, default=22)
    ap.add_argument("--part", default="1/1",
                    help="K/N: compare only the K-th of N interleaved parts of the cases")
    args = ap.parse_args()
    args.kalvex = os.path.abspath(args.kalvex)
    args.kalvex_js = os.path.abspath(args.kalvex_js)
    part, parts = (int(n) for n in args.part.split("/"))
    if not 1 <= part <= parts:
        ap.error(f"--part {args.part}: K must be between 1 and N")

    # Every N-th case, so that each part holds some of every kind.
    cases = grid_sample() + random_cases(args.random, args.seed) + refused_cases()
    cases = cases[part - 1::parts]
    what = ("exit code", "trace (standard output)", "standard error", "resultados.txt")
    codes = {}
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kalvex-web-") as top:
        # Each case in two directories of its own, one for each engine.
        native_dirs, wasm_dirs, extras = [], [], []
        for i, case in enumerate(cases):
            native_dir, wasm_dir = os.path.join(top, f"{i}-native"), os.path.join(top, f"{i}-wasm")
            os.mkdir(native_dir)
            os.mkdir(wasm_dir)
            extras.append(prepare(native_dir, args.tables, case))
            prepare(wasm_dir, args.tables, case)
            native_dirs.append(native_dir)
            wasm_dirs.append(wasm_dir)
        # The native runs side by side while Node makes the WebAssembly ones.
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            natives = pool.map(lambda d, e: run_native(args.kalvex, d, e), native_dirs, extras)
            wasms = run_wasm(args, wasm_dirs, extras, top)
            natives = list(natives)
    if isinstance(wasms, str):
        print(wasms)
        return 1
    for case, native, wasm in zip(cases, natives, wasms):
        codes[native[0]] = codes.get(native[0], 0) + 1
        differences = [w for w, a, b in zip(what, native, wasm) if a != b]
        if differences:
            failures += 1
            print(f"DIFFERENT {case[0]}: {', '.join(differences)}; exit codes native "
                  f"{native[0]}, wasm {wasm[0]}; stderr native {native[2][:200]!r}, "
                  f"wasm {wasm[2][:200]!r}")
    summary = ", ".join(f"exit {c}: {n}" for c, n in sorted(codes.items()))
    print(f"{len(cases)} cases compared ({summary}); {failures} different")
    # The comparison must have seen both answers and refusals to prove anything.
    if codes.get(0, 0) < 50 or len(codes) < 3:
        print("too few cases with results or with refusals to compare")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

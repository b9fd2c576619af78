#!/usr/bin/env python3
"""Times the web edition in headless Chromium, opened from disk as a student opens it.

    bench/web_bench.py [PAGE.html] [--loads N] [--runs N] [--kalvex KALVEX --node NODE]

Prints the page's ready time (from the start of loading to the engine compiled in its worker),
the time from a click on "CALCULAR!!!!" at the design point to the results shown, and where a
run's time goes: making the engine's instance, writing its files, the engine itself (with the
files it opens), reading the results, and the rest (the worker's messages, the page's drawing).
With --kalvex and --node it also times kalvex.js under Node against the native kalvex, per run.
Targets: ready within 1 s, results within 0.5 s of the click.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

# Chromium will not start its sandbox as root; an ordinary user keeps it.
AS_ROOT = ("--no-sandbox",) if hasattr(os, "geteuid") and os.geteuid() == 0 else ()

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESIGN = " 25  25  695.3856  10  73  12  1  2\r\n"


def browser(driver_path):
    options = Options()
    for a in ("--headless=new", "--disable-gpu", "--window-size=1280,800",
             "--disable-background-networking", "--no-first-run") + AS_ROOT:
        options.add_argument(a)
    return webdriver.Chrome(service=Service(driver_path), options=options)


def wait(driver, condition, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = driver.execute_script("return " + condition)
        if value:
            return value
        time.sleep(0.01)
    raise RuntimeError("timed out waiting for " + condition)


def fmt(values):
    return f"median {statistics.median(values):7.1f} ms  (min {min(values):.1f}, max {max(values):.1f})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("page", nargs="?", default=os.path.join(TOP, "build", "web", "terval-simulator.html"))
    ap.add_argument("--loads", type=int, default=5)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    ap.add_argument("--kalvex")
    ap.add_argument("--node", default=shutil.which("node"))
    a = ap.parse_args()
    url = "file://" + os.path.abspath(a.page)
    a.page = os.path.abspath(a.page)
    if a.kalvex:
        a.kalvex = os.path.abspath(a.kalvex)
    print(f"page: {a.page} ({os.path.getsize(a.page) / 1024:.0f} KiB)")

    driver = browser(a.driver)
    try:
        ready = []
        for _ in range(a.loads):
            driver.get(url)
            wait(driver, "document.body.dataset.listo")
            # performance.now() counts from the start of the navigation.
            ready.append(driver.execute_script(
                "return performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd"
                " + Number(document.body.dataset.listo)"))
        print(f"page ready (loaded, engine compiled): {fmt(ready)}   target 1000 ms")

        driver.execute_script("""const $ = (id) => document.getElementById(id);
            $('TextPress').value = '10'; $('TextNivel').value = '73';
            $('TextNivel').dispatchEvent(new Event('input'));
            $('TextT1').value = '25'; terval.form1.setRotameterReading(12);""")
        shown, engine, phases = [], [], []
        for i in range(a.runs):
            driver.execute_script("document.getElementById('ComaCalcular').click()")
            wait(driver, f"Number(document.body.dataset.corridas || 0) >= {i + 1}")
            o = driver.execute_script("return terval.form1.state.lastOutcome")
            if o["outcome"] != "ok":
                raise RuntimeError("the design point gave no results: " + o["outcome"])
            shown.append(o["shownAfterMs"])
            engine.append(o["ms"])
            phases.append(o["phases"])
        print(f"click on CALCULAR!!!! to results shown:  {fmt(shown)}   target 500 ms")
        print(f"  of which the run in the worker:         {fmt(engine)}")
        for name in ("instance", "files", "engine", "results"):
            print(f"    {name:9s} {fmt([p[name] for p in phases])}")
        rest = [s - e for s, e in zip(shown, engine)]
        print(f"    messages and drawing: {fmt(rest)}")
        print(f"  files the engine opens per run: {phases[0]['opens']}")
    finally:
        driver.quit()

    if a.kalvex and a.node:
        with tempfile.TemporaryDirectory(prefix="kalvex-bench-") as d:
            for t in ("bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"):
                shutil.copy(os.path.join(TOP, "data", t), d)
            with open(os.path.join(d, "PASS.txt"), "w", newline="") as f:
                f.write(DESIGN)
            times = {}
            for name, command in (("native kalvex", [a.kalvex]),
                                  ("kalvex.js under Node", [a.node, os.path.join(os.path.dirname(a.page), "kalvex.js")])):
                runs = []
                for _ in range(5):
                    start = time.monotonic()
                    subprocess.run(command, cwd=d, capture_output=True, check=True)
                    runs.append((time.monotonic() - start) * 1000)
                times[name] = statistics.median(runs)
                print(f"{name:22s} one run at the design point: {fmt(runs)}")
            print(f"kalvex.js / kalvex: {times['kalvex.js under Node'] / times['native kalvex']:.1f} times")


if __name__ == "__main__":
    main()

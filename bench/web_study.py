#!/usr/bin/env python3
"""Times the page's parameter study in headless Chromium: a 30-point sweep of T1 (20 to 95 ºC,
the design point otherwise) with 1 engine worker and with 4, against terval-estudio doing the
same study natively in the same run.

    web_study.py PAGE.html APP_DIR [CHROMEDRIVER] [--repeat N]

Prints the page's start, each worker's start (compiling the engine), the time of one engine run
inside a worker and how much of it is the fresh engine and its files rather than the model (a
run that the engine refuses at once, against a whole run), the study's wall time (median of N)
and its ratio to the native study.
"""
import argparse
import os
import statistics
import subprocess
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

# Chromium will not start its sandbox as root; an ordinary user keeps it.
AS_ROOT = ("--no-sandbox",) if hasattr(os, "geteuid") and os.geteuid() == 0 else ()

ap = argparse.ArgumentParser()
ap.add_argument("page")
ap.add_argument("app")
ap.add_argument("driver", nargs="?", default="/usr/bin/chromedriver")
ap.add_argument("--repeat", type=int, default=3)
a = ap.parse_args()

options = Options()
for arg in ("--headless=new", "--disable-gpu", "--window-size=1280,900",
             "--disable-background-networking", "--no-first-run") + AS_ROOT:
    options.add_argument(arg)
driver = webdriver.Chrome(service=Service(a.driver), options=options)
js = driver.execute_script


def wait(condition, seconds=120):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = js("return " + condition)
        if value:
            return value
        time.sleep(0.01)
    raise SystemExit(f"timed out waiting for {condition}")


def fmt(values):
    return (f"median {statistics.median(values):.0f} ms, min {min(values):.0f}, "
            f"max {max(values):.0f}")


try:
    driver.get("file://" + os.path.abspath(a.page))
    print(f"page ready: {float(wait('document.body.dataset.listo', 20)):.0f} ms after loading")
    for box, text in (("TextPress", "10"), ("TextNivel", "73"), ("TextT1", "25")):
        driver.find_element(By.ID, box).send_keys(text)
    driver.find_element(By.ID, "CommandRot").click()
    rota = driver.find_element(By.ID, "TextRota")
    rota.send_keys(Keys.CONTROL, "a")
    rota.send_keys(Keys.BACKSPACE)
    rota.send_keys("12")
    driver.find_element(By.ID, "OKButton").click()
    driver.find_element(By.ID, "pestana-estudio").click()
    # The range the study window offers is where the model answers: once its scan has ended,
    # the benchmark's own range is typed in, as terval-estudio is given it.
    wait("document.body.dataset.rango === 'listo'")
    for box, text in (("EstDesde", "20"), ("EstHasta", "95")):
        field = driver.find_element(By.ID, box)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.BACKSPACE)
        field.send_keys(text)

    # One worker's runs: a whole run at the design point, and one the engine refuses as it
    # reads PASS.txt (the fresh engine instance and its files, without the model).
    timing = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const started = performance.now();
        const w = terval.engine.spawnWorker();
        const times = { ready: 0, whole: [], refused: [] };
        const pass = (text) => ({ "PASS.txt": new TextEncoder().encode(text) });
        const queue = [];
        for (let i = 0; i < 8; i++)
            queue.push(["whole", " 25  25  695.3856  10  73  12 1 2\\r\\n"], ["refused", "x\\r\\n"]);
        const next = () => w.postMessage({ type: "run", id: 1, files: pass(queue[0][1]) });
        w.onmessage = (e) => {
            if (e.data.type === "ready") times.ready = performance.now() - started;
            else times[queue.shift()[0]].push(e.data.ms);
            if (queue.length) next();
            else { w.terminate(); done(times); }
        };""")
    print(f"one worker's start (compiling the engine): {timing['ready']:.0f} ms")
    print(f"one whole run at the design point in a worker: {fmt(timing['whole'])}")
    print(f"a run the engine refuses at once (fresh instance and files only): "
          f"{fmt(timing['refused'])}")
    share = statistics.median(timing["refused"]) / statistics.median(timing["whole"])
    print(f"  so the model's own work is {100 * (1 - share):.0f} % of a run")

    def study(parallel):
        js("terval.studyWindow.setParallel(arguments[0])", parallel)
        walls, starts, runs = [], [], []
        for _ in range(a.repeat):
            js("delete document.body.dataset.estudio")
            driver.find_element(By.ID, "EstCalcular").click()
            wait("document.body.dataset.estudio")
            s = js("const s = terval.studyWindow.state.runner.stats;"
                   "return { wall: s.ended - s.started, ready: s.workerReady, runs: s.runMs }")
            walls.append(s["wall"])
            starts += s["ready"]
            runs += s["runs"]
            js("terval.studyWindow.setParallel(arguments[0])", parallel)  # fresh workers
        return walls, starts, runs

    started = time.monotonic()
    subprocess.run([os.path.join(a.app, "terval-estudio"), "--datos", a.app, "--variable", "t1",
                    "--desde", "20", "--hasta", "95", "--puntos", "30"], check=True,
                   capture_output=True)
    native = (time.monotonic() - started) * 1000
    print(f"terval-estudio, same study, native engines as many as cores: {native:.0f} ms")
    for parallel in (1, 4):
        walls, starts, runs = study(parallel)
        wall = statistics.median(walls)
        print(f"30-point study on {parallel} worker{'s' if parallel > 1 else ''}: "
              f"{wall:.0f} ms (median of {len(walls)}; {wall / native:.1f} × native), "
              f"worker start {fmt(starts)}, runs {fmt(runs)}")
        if parallel == 4:
            print(f"  target at most 3000 ms on 4 workers: {'met' if wall <= 3000 else 'NOT met'}")
finally:
    driver.quit()

#!/usr/bin/env python3
"""Times the page's parameter study in headless Chromium: a sweep of T1 (20 to 95 ºC, the
design point otherwise; 500 points unless told) on as many engine workers as the machine has
cores, against terval-estudio doing the same study natively in the same run, and the browser's
memory after each study. Given an earlier page with --old, both pages run in browsers of their
own, their studies interleaved with each other and with the native ones, and the ratio of each
to the other is printed.

    web_study.py PAGE.html APP_DIR [CHROMEDRIVER] [--old OLD_PAGE.html] [--points N]
                 [--workers N[,N...]] [--repeat N] [--presion P] [--rotametro R]
                 [--metodo nueva|bibliografica|ambos]

For each page it prints the page's start, one worker's start, the time of one engine run
inside a worker and how much of it is the fresh engine and its files rather than the model (a
run that the engine refuses at once, against a whole run), then per number of workers the
study's wall time (median of N), its ratio to the native study on the same cores (with fewer
workers than cores, the browser and terval-estudio are both held to the first N cores), each worker's start within
the study and the browser's memory (proportional set size of all its processes) once the
study has ended; and whether each page's study CSV is byte for byte terval-estudio's.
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
ap.add_argument("--old", help="an earlier build's page, timed beside PAGE")
ap.add_argument("--points", type=int, default=500)
ap.add_argument("--workers", default=str(os.cpu_count() or 4),
                help="numbers of engine workers, comma-separated (default: the cores)")
ap.add_argument("--repeat", type=int, default=3)
ap.add_argument("--presion", default="10", help="the base case's pressure, psig")
ap.add_argument("--rotametro", default="12", help="the base case's rotameter reading")
ap.add_argument("--metodo", default="nueva", choices=("nueva", "bibliografica", "ambos"))
a = ap.parse_args()
workers_list = [int(w) for w in a.workers.split(",")]


def median_text(values, unit="ms"):
    return (f"median {statistics.median(values):.0f} {unit}, min {min(values):.0f}, "
            f"max {max(values):.0f}")


def load():
    with open("/proc/loadavg", encoding="ascii") as f:
        return f.read().split()[0]


def descendants(pid):
    """pid and every process started under it (Chromium's browser, renderers, utilities)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def memory_mib(pid):
    """The proportional set size of the browser's processes, in MiB."""
    total = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup", encoding="ascii") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def first_cores(n):
    """The first n processor cores this process may use."""
    return set(sorted(os.sched_getaffinity(0))[:n])


def hold(pid, cores):
    """Holds every thread of the browser's processes to `cores` (the threads they start later
    inherit it)."""
    for p in descendants(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                os.sched_setaffinity(int(t), cores)
            except OSError:
                pass


class Page:
    def __init__(self, name, path):
        self.name = name
        self.size = os.path.getsize(path)
        options = Options()
        for arg in ("--headless=new", "--disable-gpu", "--window-size=1280,900",
                    "--disable-background-networking", "--no-first-run") + AS_ROOT:
            options.add_argument(arg)
        self.driver = webdriver.Chrome(service=Service(a.driver), options=options)
        self.js = self.driver.execute_script
        self.results = {}  # workers -> { wall: [], starts: [], memory: [] }
        self.driver.get("file://" + os.path.abspath(path))
        self.ready = float(self.wait("document.body.dataset.listo", 20))
        for box, text in (("TextPress", a.presion), ("TextNivel", "73"), ("TextT1", "25")):
            self.driver.find_element(By.ID, box).send_keys(text)
        self.driver.find_element(By.ID, "CommandRot").click()
        self.type("TextRota", a.rotametro)
        self.driver.find_element(By.ID, "OKButton").click()
        self.driver.find_element(By.ID, "pestana-estudio").click()
        # The range the study window offers is where the model answers: once its scan has
        # ended, the benchmark's own range is typed in, as terval-estudio is given it.
        self.wait("document.body.dataset.rango === 'listo'")
        self.type("EstDesde", "20")
        self.type("EstHasta", "95")
        self.type("EstPuntos", str(a.points))
        self.js("document.getElementById('EstMetodo').value = arguments[0]", a.metodo)
        self.csv = None

    def type(self, box, text):
        field = self.driver.find_element(By.ID, box)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.BACKSPACE)
        field.send_keys(text)

    def wait(self, condition, seconds=300):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = self.js("return " + condition)
            if value:
                return value
            time.sleep(0.01)
        raise SystemExit(f"{self.name}: timed out waiting for {condition}")

    def memory(self):
        return memory_mib(self.driver.service.process.pid)

    def worker_runs(self):
        """One worker's runs: a whole run at the design point, and one the engine refuses as
        it reads PASS.txt (the fresh engine instance and its files, without the model)."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const started = performance.now();
            const w = terval.engine.spawnWorker();
            const times = { ready: 0, whole: [], refused: [] };
            const pass = (text) => ({ "PASS.txt": new TextEncoder().encode(text) });
            const queue = [];
            for (let i = 0; i < 8; i++)
                queue.push(["whole", " 25  25  695.3856  10  73  12 1 2\\r\\n"],
                           ["refused", "x\\r\\n"]);
            // As the page's runs are made: of the trace only how the condenser was solved.
            const next = () => w.postMessage({ type: "run", id: 1, files: pass(queue[0][1]),
                                               find: terval.results.solutionLine });
            w.onmessage = (e) => {
                if (e.data.type === "ready") times.ready = performance.now() - started;
                else times[queue.shift()[0]].push(e.data.ms);
                if (queue.length) next();
                else { w.terminate(); done(times); }
            };""")

    def study(self, parallel):
        hold(self.driver.service.process.pid, first_cores(parallel))
        # Fresh workers for every study, as a study after the page's start has them.
        self.js("terval.studyWindow.setParallel(arguments[0])", parallel)
        self.js("delete document.body.dataset.estudio")
        self.driver.find_element(By.ID, "EstCalcular").click()
        self.wait("document.body.dataset.estudio")
        s = self.js("const s = terval.studyWindow.state.runner.stats;"
                    "return { wall: s.ended - s.started, ready: s.workerReady,"
                    " done: terval.studyWindow.state.points.filter((p) => p.finished).length }")
        if s["done"] != a.points:
            raise SystemExit(f"{self.name}: the study finished {s['done']} of {a.points} points")
        self.csv = self.js("""
            const bytes = terval.study.studyCsv(terval.studyWindow.state.points,
                document.getElementById("EstUnidad").selectedIndex + 1, "coma");
            let text = "";
            for (let i = 0; i < bytes.length; i += 8192)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
            return text;""").encode("latin-1")
        # The memory once the study has ended and the page has had a moment to let go.
        time.sleep(2)
        r = self.results.setdefault(parallel, {"wall": [], "starts": [], "memory": []})
        r["wall"].append(s["wall"])
        r["starts"] += s["ready"]
        r["memory"].append(self.memory())

    def quit(self):
        self.driver.quit()


native_csv = None


def native_study(parallel):
    """terval-estudio held to the first `parallel` cores: as many engines at once."""
    global native_csv
    cores = first_cores(parallel)
    started = time.monotonic()
    done = subprocess.run([os.path.join(a.app, "terval-estudio"), "--datos", a.app, "--variable",
                           "t1", "--desde", "20", "--hasta", "95", "--puntos", str(a.points),
                           "--presion", a.presion, "--rotametro", a.rotametro, "--metodo",
                           a.metodo], check=True, capture_output=True,
                          preexec_fn=lambda: os.sched_setaffinity(0, cores))
    native_csv = done.stdout
    return (time.monotonic() - started) * 1000


print(f"load average {load()} at the start ({os.cpu_count()} cores)")
pages = []
try:
    pages.append(Page("new", a.page))
    if a.old:
        pages.append(Page("old", a.old))
    for page in pages:
        print(f"[{page.name}] {page.size} bytes ({page.size / 1024:.1f} KiB); ready "
              f"{page.ready:.0f} ms after loading; {page.memory():.0f} MiB once ready")
        timing = page.worker_runs()
        share = statistics.median(timing["refused"]) / statistics.median(timing["whole"])
        print(f"[{page.name}] one worker's start {timing['ready']:.0f} ms; a whole design-point "
              f"run in a worker {median_text(timing['whole'])}; a run refused at once (fresh "
              f"instance and files only) {median_text(timing['refused'])}: the model is "
              f"{100 * (1 - share):.0f} % of a run")
    native = {}
    for _ in range(a.repeat):
        for parallel in workers_list:
            native.setdefault(parallel, []).append(native_study(parallel))
            for page in pages:
                page.study(parallel)
    for parallel in workers_list:
        nat = statistics.median(native[parallel])
        print(f"terval-estudio, {a.points} points, held to {parallel} cores: "
              f"{median_text(native[parallel])}")
        walls = {}
        for page in pages:
            r = page.results[parallel]
            wall = walls[page.name] = statistics.median(r["wall"])
            print(f"[{page.name}] {a.points}-point study on {parallel} workers: "
                  f"{median_text(r['wall'])} ({wall / nat:.2f} × native); worker start "
                  f"{median_text(r['starts'])}; browser memory after the study "
                  f"{median_text(r['memory'], 'MiB')}")
        if parallel == os.cpu_count():
            w = walls["new"]
            print(f"  target at most 1.5 × native on {parallel} workers: "
                  f"{'met' if w <= 1.5 * nat else 'NOT met'}")
        if "old" in walls:
            print(f"  new / old on {parallel} workers: {walls['new'] / walls['old']:.2f}")
    solved = native_csv.decode("utf-8").count(";directa;")
    for page in pages:
        print(f"[{page.name}] the study's CSV byte for byte as terval-estudio's: "
              f"{'yes' if page.csv == native_csv else 'NO'} ({solved} points whose condenser "
              f"was solved directly)")
    for page in pages:
        worst = max(max(r["memory"]) for r in page.results.values())
        print(f"[{page.name}] most browser memory after a study {worst:.0f} MiB "
              f"(target under 500 MiB: {'met' if worst < 500 else 'NOT met'}); page "
              f"{page.size / 1024:.1f} KiB (target at most 450 KiB: "
              f"{'met' if page.size <= 450 * 1024 else 'NOT met'})")
    print(f"load average {load()} at the end")
finally:
    for page in pages:
        page.quit()

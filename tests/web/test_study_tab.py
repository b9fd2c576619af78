#!/usr/bin/env python3
"""The page's study tab in a real browser: headless Chromium opens terval-simulator.html from
disk.

    test_study_tab.py PAGE.html APP_DIR CHROMEDRIVER

APP_DIR holds the native kalvex, terval-estudio and the tables of the same build. A 5-point
study's table shows what native kalvex runs give for the same PASS.txt lines; its CSV download
is terval-estudio's, byte for byte, in both dialects; its workers are given the engine the page
compiled once and are ended with the study; cancelling keeps the finished points; the range
offered is where the model answers.
"""
import concurrent.futures
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, check, finish, native  # noqa: E402

from selenium.webdriver.support.ui import Select

PAGE, APP, DRIVER = (os.path.abspath(a) for a in sys.argv[1:4])
REASONS = {2: "datos no válidos", 3: "error en una tabla", 4: "no converge",
           5: "sin valor numérico", 7: "sin solución física"}


def native_numbers(pass_text):
    """The native engine's exit code and the numbers of its resultados.txt (T2 to T6, the two
    flows) for this PASS.txt."""
    code, results = native(os.path.join(APP, "kalvex"), APP, pass_text)
    if code != 0 or results is None:
        return code, None
    lines = results.split(b"\r\n")
    return 0, [float(x) for x in lines[8].split()] + [float(x) for x in lines[10].split()]


def estudio(*args):
    return subprocess.run([os.path.join(APP, "terval-estudio"), "--datos", APP, *args],
                          capture_output=True, check=True, timeout=120).stdout


browser = Browser(DRIVER, 1280, 900, wait_seconds=60)
js, by_id, wait = browser.js, browser.by_id, browser.wait
aviso_text, type_into = browser.aviso_text, browser.type_into
downloaded, table_rows, tab, rotameter = (browser.downloaded, browser.table_rows, browser.tab,
                                          browser.rotameter)


def run_study(variable, start, end, points, method="nueva"):
    Select(by_id("EstVariable")).select_by_value(variable)
    # The range the page offers is found first (time enough on a loaded machine), so that the
    # study runs the range typed here whatever the scan's timing.
    wait("document.body.dataset.rango !== 'buscando'", 60)
    type_into("EstDesde", start)
    type_into("EstHasta", end)
    by_id("EstOpPuntos").click()
    type_into("EstPuntos", points)
    Select(by_id("EstMetodo")).select_by_value(method)
    js("delete document.body.dataset.estudio")
    by_id("EstCalcular").click()


try:
    browser.open_page(PAGE)
    # What each engine worker is sent to start with: the page's one compiled engine.
    js("window.initsSeen = []; const post = Worker.prototype.postMessage;"
       "Worker.prototype.postMessage = function (m) {"
       "  if (m && m.type === 'init') initsSeen.push(m.module instanceof WebAssembly.Module &&"
       "                                           m.wasm === undefined);"
       "  return post.apply(this, arguments); }")
    by_id("CommandRot").click()
    type_into("TextRota", "12")
    by_id("OKButton").click()

    # At the rotameter's top the coldest water has no answer.
    rotameter("30")
    tab("estudio")
    check("the study takes the base case from the boxes",
          "Pamb corregida: 695.39 mmHg" in by_id("EstBase").text, by_id("EstBase").text)
    run_study("t1", "20", "90", "5")
    check("a 5-point study ends", wait("document.body.dataset.estudio") == "5")
    check("its workers were handed the engine compiled once by the page, not its code",
          js("return initsSeen.length > 1 && initsSeen.every((x) => x)"), js("return initsSeen"))
    check("and are ended with it", js("return terval.studyWindow.state.runner.workers") == 0)
    passes = js("return terval.studyWindow.state.points.map((p) => "
                "terval.core.passFileContents(p.input))")
    rows = table_rows("EstTabla")
    same = len(rows) == 5
    unanswered = 0
    for pass_text, row in zip(passes, rows):
        code, values = native_numbers(pass_text)
        unanswered += values is None
        if values is None:
            same = same and row[4:] == [REASONS.get(code, f"error {code}")]
        else:
            same = same and [float(c.replace(",", ".")) for c in row[4:11]] == values
    check("its table shows the native engine's runs of the same PASS.txt lines", same, rows)
    answered = [row for row in rows if len(row) > 5]
    check("with the decimals of the window: 30 GPM is 132.1 L/min, a result as resultados.txt",
          answered and all(row[2] == "132.1" and len(row[3].split(".")[1]) == 3 and
                           len(row[4].split(".")[1]) == 2 and len(row[9].split(".")[1]) == 7
                           for row in answered), answered)
    check("its progress counts the points without an answer",
          unanswered >= 1 and
          by_id("EstProgresoTexto").text == f"5 de 5 puntos, {unanswered} sin solución",
          [by_id("EstProgresoTexto").text, by_id("EstBase").text] + passes)

    # 37.5 and 90 ºC are solved directly, 55 and 72.5 ºC by the loops: each series' line breaks
    # between 37.5 and 55 and between 72.5 and 90, and the points solved directly are marked.
    chart = js("const c = terval.studyWindow.plotChart();"
               "return c.series.map((s) => [s.name, s.points, s.line !== false]);")
    t2 = next(points for name, points, line in chart if name == "T2")
    check("two neighbours solved differently are not joined in the study plot",
          t2 == [[20, None], [37.5, t2[1][1]], [46.25, None], [55, t2[3][1]], [72.5, t2[4][1]],
                 [81.25, None], [90, t2[6][1]]] and None not in (t2[1][1], t2[3][1], t2[6][1]),
          t2)
    marks = [points for name, points, line in chart
             if name == "Condensador: solución directa" and not line]
    check("and the points solved directly are marked",
          len(marks) == 1 and sorted({p[0] for p in marks[0]}) == [37.5, 90], marks)

    args = ["--variable", "t1", "--desde", "20", "--hasta", "90", "--puntos", "5",
            "--rotametro", "30"]
    by_id("EstCSV").click()
    check("its CSV download is terval-estudio's, byte for byte",
          downloaded("estudio.csv") == estudio(*args))
    Select(by_id("EstDialecto")).select_by_value("punto")
    by_id("EstCSV").click()
    check("also with commas and a decimal point",
          downloaded("estudio.csv") == estudio(*args, "--csv", "punto"))
    by_id("EstSVG").click()
    svg = (downloaded("estudio.svg") or b"").decode("utf-8")
    check("the plot downloads as SVG with its axis titles and legend",
          "T1 (ºC)" in svg and "Temperatura (ºC)" in svg and "T4" in svg, svg[:200])
    by_id("EstPNG").click()
    check("and as PNG", (downloaded("estudio.png") or b"")[:8] == b"\x89PNG\r\n\x1a\n")

    # A study refused before it starts: the desktop's sentence, nothing run.
    run_study("presion", "0", "10", "3")
    check("a range outside the inputs' ranges gets its AVISO", aviso_text() ==
          "La presión de entrada debe ser mayor que 0 psig y no pasar de 211 psig.")

    # Cancel: the finished points stay, the others say "cancelado", nothing runs on.
    js("terval.studyWindow.setParallel(2)")
    run_study("rotametro", "3", "30", "28", "ambos")
    wait("terval.studyWindow.state.points.filter((p) => p.finished).length >= 3")
    by_id("EstCancelar").click()
    check("a cancelled study ends at once", wait("document.body.dataset.estudio", 5) == "56")
    done = js("return terval.studyWindow.state.points.map((p) => p.finished)")
    time.sleep(1.0)
    rows = table_rows("EstTabla")
    kept = [r for r, d in zip(rows, done) if d]
    cut = [r for r, d in zip(rows, done) if not d]
    check("cancel keeps the finished points with their numbers",
          len(kept) >= 3 and all(len(r) == 11 and r[4] and r[4][0].isdigit() for r in kept), kept)
    check("and marks the others cancelled",
          cut and all(r[4:] == ["cancelado"] for r in cut), cut[:3])
    check("no point finishes after the cancel",
          js("return terval.studyWindow.state.points.map((p) => p.finished)") == done)
    js("terval.studyWindow.setParallel(0)")

    # The range offered is where the model answers at the base case, found by a scan of every
    # tenth of a degree (as the desktop's study window finds it: at 5 psig the answers end in
    # islands), and said as the page says what native runs of every tenth give, unless one has
    # been typed. (Time enough for the scan on a loaded machine; the page's bound is 5 s.)
    js("terval.studyWindow.setRangeTimeLimit(60000)")
    tab("simulador")
    type_into("TextPress", "5")
    rotameter("12")
    tab("estudio")
    Select(by_id("EstVariable")).select_by_value("t1")
    check("opening the study looks for where the model answers",
          by_id("EstRango").text == "Buscando el rango en que responde el modelo...",
          by_id("EstRango").text)
    wait("document.body.dataset.rango === 'listo'")
    boxes = lambda: [by_id(b).get_attribute("value") for b in ("EstDesde", "EstHasta", "EstPaso")]
    tenths = js("return terval.core.scanScale(terval.core.inputRange('t1', 2), 0.1)")
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        codes = list(pool.map(lambda t: native(os.path.join(APP, "kalvex"), APP,
                                               f"{t:.15g}  25  695.39  5  73  12  1  2\r\n")[0],
                              tenths))
    answered = [c == 0 for c in codes]
    every = {"values": tenths, "answered": answered, "scaleSize": len(tenths), "complete": True}
    said = js("return terval.core.scanText(arguments[0], '.')", every)
    first = tenths[answered.index(True)]
    last = tenths[len(answered) - 1 - answered[::-1].index(True)]
    check("and offers that range, its stretches named as every tenth run natively gives them",
          boxes()[:2] == [f"{first:.15g}", f"{last:.15g}"] and by_id("EstRango").text == said
          and said.startswith("El modelo responde"),
          [boxes(), by_id("EstRango").text, said])
    Select(by_id("EstVariable")).select_by_value("rotametro")
    type_into("EstDesde", "5")
    wait("document.body.dataset.rango === 'listo'")
    check("a range typed by hand stays when the scan ends",
          boxes()[0] == "5" and by_id("EstRango").text.startswith("El modelo responde"),
          [boxes(), by_id("EstRango").text])

    browser.no_console_errors()
finally:
    browser.quit()

finish()

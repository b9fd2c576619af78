#!/usr/bin/env python3
"""The page's study and lab session in a real browser: headless Chromium opens
terval-simulator.html from disk.

    test_study_session.py PAGE.html APP_DIR SESSION_LOADER CHROMEDRIVER

APP_DIR holds the native kalvex, terval-estudio and the tables of the same build; SESSION_LOADER
reads and writes session files with the desktop's session code. A 5-point study's table shows
what native kalvex runs give for the same PASS.txt lines; its CSV download is terval-estudio's,
byte for byte, in both dialects; cancelling keeps the finished points; the range offered is where
the model answers; a session exported from
the page opens in the desktop's loader and one the desktop wrote opens in the page; a damaged or
later-version file is refused with the desktop's reason; the session survives a reload. Each
group chosen with «Sesión del grupo...» keeps its own runs across a reload, its CSV is the desktop's
with the group on every row, a failed storage write is said, and the session the page kept without
a group is found again.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, check, finish, native  # noqa: E402

from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

PAGE, APP, LOADER, DRIVER = (os.path.abspath(a) for a in sys.argv[1:5])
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


work = tempfile.mkdtemp(prefix="terval-sesiones-")
browser = Browser(DRIVER, 1280, 900, wait_seconds=60)
driver, download_dir = browser.driver, browser.download_dir
js, by_id, wait = browser.js, browser.by_id, browser.wait
aviso_text, type_into = browser.aviso_text, browser.type_into


def downloaded(name, seconds=10):
    """The bytes of a finished download, removed from the download folder."""
    path = os.path.join(download_dir, name)
    end = time.monotonic() + seconds
    while not os.path.exists(path) and time.monotonic() < end:
        time.sleep(0.05)
    if not os.path.exists(path):
        return None
    data = open(path, "rb").read()
    os.remove(path)
    return data


def table_rows(table):
    return js("return Array.from(document.querySelectorAll('#' + arguments[0] + ' tbody tr'))"
              ".map((r) => Array.from(r.cells).map((c) => c.textContent))", table)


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


def run_and_wait():
    runs = js("return Number(document.body.dataset.corridas || 0)")
    by_id("ComaCalcular").click()
    return wait(f"Number(document.body.dataset.corridas || 0) > {runs}", 30)


def tab(name):
    by_id("pestana-" + name).click()


def choose_group(name, students=""):
    """Continues with the session of the group `name` through «Sesión del grupo...»."""
    by_id("SesElegirGrupo").click()
    wait("document.getElementById('SesDialogoGrupo').open", 5)
    type_into("SesGrupo", name)
    type_into("SesAlumnos", students)
    by_id("SesGrupoAceptar").click()
    wait("!document.getElementById('SesDialogoGrupo').open", 5)


def rotameter(reading):
    by_id("CommandRot").click()
    type_into("TextRota", reading)
    by_id("OKButton").click()
    wait(f"document.getElementById('Label9').textContent === '{reading} GPM'", 10)


try:
    driver.get("file://" + PAGE)
    check("the page gets ready", wait("document.body.dataset.listo", 20) is not None)
    type_into("TextPress", "10")
    type_into("TextNivel", "73")
    type_into("TextT1", "25")
    by_id("CommandRot").click()
    type_into("TextRota", "12")
    by_id("OKButton").click()

    # ---- The study --------------------------------------------------------------------------
    # At the rotameter's top the coldest water has no answer.
    rotameter("30")
    tab("estudio")
    check("the study takes the base case from the boxes",
          "Pamb corregida: 695.3856 mmHg" in by_id("EstBase").text, by_id("EstBase").text)
    run_study("t1", "20", "90", "5")
    check("a 5-point study ends", wait("document.body.dataset.estudio") == "5")
    passes = js("return terval.studyWindow.state.points.map((p) => "
                "terval.checks.passFileContents(p.input))")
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
    check("its progress counts the points without an answer",
          unanswered >= 1 and
          by_id("EstProgresoTexto").text == f"5 de 5 puntos, {unanswered} sin solución",
          [by_id("EstProgresoTexto").text, by_id("EstBase").text] + passes)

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

    # The range offered is where the model answers at the base case, found by a quick scan (as
    # the desktop's study window finds it: at 5 psig all but the coolest and the warmest inlets
    # answer), unless one has been typed. (Time enough for the scan on a loaded machine; the
    # page's bound is 5 s.)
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
    check("and offers that range, with a step for about 20 points",
          boxes() == ["21.3", "91.9", "5"]
          and by_id("EstRango").text == "El modelo responde con este caso base de 21.3 a 91.9.",
          [boxes(), by_id("EstRango").text])
    Select(by_id("EstVariable")).select_by_value("rotametro")
    type_into("EstDesde", "5")
    wait("document.body.dataset.rango === 'listo'")
    check("a range typed by hand stays when the scan ends",
          boxes()[0] == "5" and by_id("EstRango").text.startswith("El modelo responde"),
          [boxes(), by_id("EstRango").text])
    tab("simulador")
    type_into("TextPress", "10")

    # ---- The session ------------------------------------------------------------------------
    # The runs that follow are the session of Grupo 4.
    tab("sesion")
    choose_group("Grupo 4", "Ana Pérez\nLuis Gil")
    tab("simulador")
    rotameter("12")
    run_and_wait()
    type_into("TextT1", "40")
    run_and_wait()
    type_into("TextT1", "20")
    rotameter("30")
    run_and_wait()
    aviso_text()  # no physical solution: no row
    tab("sesion")
    check("every run with results adds a row, a failed one none",
          wait("document.body.dataset.sesion") == "2", js("return document.body.dataset.sesion"))
    check("the storage notice is shown",
          "Borrar los datos de navegación" in by_id("SesAlmacen").text, by_id("SesAlmacen").text)
    type_into("SesMedido-1-T2", "29,5")
    by_id("SesMedido-1-T2").send_keys(Keys.TAB)
    type_into("SesMedido-2-Mevap", "0.0113")
    by_id("SesMedido-2-Mevap").send_keys(Keys.TAB)
    type_into("SesNota-1", "caudal inestable")
    by_id("SesNota-1").send_keys(Keys.TAB)
    session_rows = table_rows("SesTabla")
    simulated_t2 = float(session_rows[0][12].replace(",", "."))
    deviation = session_rows[0][14].replace(",", ".")
    check("a measured value with a decimal comma gives its deviation in K",
          float(deviation) == round(simulated_t2 - 29.5, 2), session_rows[0][12:15])
    large = js("return document.querySelector('#SesTabla tbody tr td:nth-child(15)')"
               ".classList.contains('grande')")
    check("a deviation beyond 2 K is marked", large == (abs(simulated_t2 - 29.5) > 2))
    type_into("SesMedido-1-T3", "9x")
    by_id("SesMedido-1-T3").send_keys(Keys.TAB)
    check("a measured value that is not a number gets its AVISO",
          aviso_text() == "El valor medido de T3 de la ejecución 1 no es un número: «9x».")

    by_id("SesExportar").click()
    name = "sesion-laboratorio-" + js("return terval.session.isoTime(new Date()).slice(0, 10)")
    exported = downloaded(name + ".json")
    path = os.path.join(work, "de-la-pagina.json")
    open(path, "wb").write(exported or b"")
    read = subprocess.run([LOADER, "leer", path], capture_output=True, text=True)
    check("a session exported from the page opens in the desktop's session loader",
          read.returncode == 0, read.stdout)
    if read.returncode == 0:
        runs = json.loads(read.stdout)["ejecuciones"]
        check("with its runs, measured values and notes",
              len(runs) == 2 and runs[0]["medido"] == {"T2": 29.5} and
              runs[1]["medido"] == {"Mevap": 0.0113} and runs[0]["nota"] == "caudal inestable",
              runs)
        check("and its group", json.loads(read.stdout).get("grupo") ==
              {"nombre": "Grupo 4", "alumnos": ["Ana Pérez", "Luis Gil"]}, read.stdout)

    # The table as CSV, in both dialects, as the desktop's session window saves it.
    for dialect in ("coma", "punto"):
        Select(by_id("SesDialecto")).select_by_value(dialect)
        by_id("SesCSV").click()
        table = downloaded(name + ".csv")
        desktop_table = subprocess.run([LOADER, "csv", path, APP, dialect],
                                       capture_output=True).stdout
        lines = list(csv.reader(io.StringIO((table or b"").decode("utf-8-sig")),
                                delimiter=";" if dialect == "coma" else ","))
        check(f"the session's CSV ({dialect}) is the desktop's, with the group on every row",
              table == desktop_table and len(lines) == 3 and
              all(line[-2:] == ["Grupo 4", "Ana Pérez, Luis Gil"] for line in lines[1:]),
              [table, desktop_table])

    # The session survives a reload of the page.
    before = table_rows("SesTabla")
    driver.refresh()
    wait("document.body.dataset.listo", 20)
    tab("sesion")
    check("the session survives a reload", table_rows("SesTabla") == before and
          by_id("SesGrupo").get_attribute("value") == "Grupo 4" and
          by_id("SesAlumnos").get_attribute("value") == "Ana Pérez\nLuis Gil")
    check("the group is shown above the table",
          by_id("SesGrupoActual").text == "Grupo: Grupo 4   Alumnos: Ana Pérez, Luis Gil",
          by_id("SesGrupoActual").text)

    report = js("return Array.from(terval.sessionWindow.report().querySelectorAll('p'),"
                " (p) => p.innerHTML)")
    check("and on the report's first page",
          "<b>Grupo:</b> Grupo 4<br><b>Alumnos:</b> Ana Pérez, Luis Gil" in report, report[:2])

    # Another group's runs are its own, across a reload; the first group's stay as they were.
    choose_group("Grupo 5")
    check("a group new in this browser starts an empty session",
          js("return document.body.dataset.sesion") == "0" and
          by_id("SesGrupoActual").text == "Grupo: Grupo 5", by_id("SesGrupoActual").text)
    tab("simulador")
    type_into("TextPress", "10")
    type_into("TextNivel", "73")
    type_into("TextT1", "25")
    rotameter("12")
    run_and_wait()
    driver.refresh()
    wait("document.body.dataset.listo", 20)
    tab("sesion")
    check("a reload reopens the session in use, with its own runs",
          js("return document.body.dataset.sesion") == "1" and
          by_id("SesGrupo").get_attribute("value") == "Grupo 5",
          [js("return document.body.dataset.sesion"), by_id("SesGrupo").get_attribute("value")])
    by_id("SesElegirGrupo").click()
    wait("document.getElementById('SesDialogoGrupo').open", 5)
    known = js("return Array.from(document.querySelectorAll('#SesGrupos option'), o => o.value)")
    type_into("SesGrupo", "Grupo 4")
    students = by_id("SesAlumnos").get_attribute("value")
    by_id("SesGrupoAceptar").click()
    check("the groups with a session are offered, and a known group brings its students",
          known == ["Grupo 4", "Grupo 5"] and students == "Ana Pérez\nLuis Gil", [known, students])
    check("and its runs as they were", table_rows("SesTabla") == before)

    # A storage that refuses to keep the session says so.
    js("window._setItem = Storage.prototype.setItem;"
       "Storage.prototype.setItem = function () {"
       "  throw new DOMException('lleno', 'QuotaExceededError'); }")
    type_into("SesNota-2", "sin sitio")
    by_id("SesNota-2").send_keys(Keys.TAB)
    check("a storage write that fails is said plainly",
          by_id("SesAlmacen").text == "No se pudo guardar la sesión en el navegador (lleno).",
          by_id("SesAlmacen").text)
    js("Storage.prototype.setItem = window._setItem")

    # A session the desktop wrote opens in the page, replacing this one after a question.
    desktop = os.path.join(work, "del-escritorio.json")
    open(desktop, "wb").write(subprocess.run([LOADER, "ejemplo"], capture_output=True,
                                             check=True).stdout)
    by_id("SesArchivo").send_keys(desktop)
    if wait("document.getElementById('SesPregunta').open", 5):
        by_id("SesSi").click()
    wait("document.body.dataset.sesion === '2' && document.querySelector('#SesNota-1').value"
         " !== 'caudal inestable'", 5)
    rows = table_rows("SesTabla")
    note = by_id("SesNota-1").get_attribute("value")
    check("a session the desktop wrote opens in the page",
          len(rows) == 2 and rows[0][1:4] == ["1", "10:15:30", "25"] and rows[1][3] == "300" and
          by_id("SesMedido-1-T2").get_attribute("value") == "30.5" and
          note == "caudal inestable, válvula «B»" and
          by_id("SesGrupo").get_attribute("value") == "Grupo 3", [rows, note])
    kept = js("return ['grupo-3', 'grupo-4', 'grupo-5'].map((k) => JSON.parse(localStorage"
              ".getItem('terval-simulator/sesion-grupo-' + k)).ejecuciones.length)")
    check("as its group's session, beside the other groups' sessions", kept == [2, 2, 1], kept)

    # Files the desktop refuses, the page refuses with the same reason, and keeps its session.
    later = os.path.join(work, "posterior.json")
    text = json.load(open(desktop, encoding="utf-8"))
    text["version"] = 2
    json.dump(text, open(later, "w", encoding="utf-8"))
    damaged = os.path.join(work, "roto.json")
    text["version"] = 1
    text["ejecuciones"][1]["simulado"]["T4"] = "alto"
    json.dump(text, open(damaged, "w", encoding="utf-8"))
    for path, reason in ((later, "es de una versión del formato que este programa no conoce (2)."),
                         (damaged, "la ejecución 2 no tiene un número en «T4».")):
        by_id("SesArchivo").send_keys(path)
        desktop_reason = subprocess.run([LOADER, "leer", path], capture_output=True,
                                        text=True).stdout
        shown = aviso_text()
        check(f"{os.path.basename(path)} is refused as the desktop refuses it",
              shown == f"El archivo {os.path.basename(path)} {reason}" and desktop_reason == reason,
              [shown, desktop_reason])
    check("a refused file leaves the session as it was", table_rows("SesTabla") == rows)

    # A session without a group, as the page kept its only session before groups had sessions
    # of their own, is found again where it was.
    ungrouped = json.load(open(desktop, encoding="utf-8"))
    del ungrouped["grupo"]
    js("localStorage.setItem('terval-simulator/sesion-laboratorio', arguments[0]);"
       "localStorage.removeItem('terval-simulator/sesion-en-uso')", json.dumps(ungrouped))
    driver.refresh()
    wait("document.body.dataset.listo", 20)
    tab("sesion")
    check("the session kept without a group opens after the change",
          js("return document.body.dataset.sesion") == "2" and
          by_id("SesGrupoActual").text.startswith("Sesión sin grupo."),
          by_id("SesGrupoActual").text)

    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check("no error in the browser's console", not errors, errors)
finally:
    browser.quit()
    shutil.rmtree(work, ignore_errors=True)

finish()

#!/usr/bin/env python3
"""The page's lab session tab in a real browser: headless Chromium opens terval-simulator.html
from disk.

    test_session_tab.py PAGE.html APP_DIR SESSION_LOADER CHROMEDRIVER

APP_DIR holds the native kalvex and the tables of the same build; SESSION_LOADER reads and
writes session files with the desktop's session code. A session exported from the page opens
in the desktop's loader and one the desktop wrote opens in the page; a damaged or later-version
file is refused with the desktop's reason; the session survives a reload. Each group chosen with
«Sesión del grupo...» keeps its own runs across a reload, its CSV is the desktop's with the group
on every row, a failed storage write is said, and the session the page kept without a group is
found again.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, check, finish  # noqa: E402

from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

PAGE, APP, LOADER, DRIVER = (os.path.abspath(a) for a in sys.argv[1:5])

work = tempfile.mkdtemp(prefix="terval-sesiones-")
browser = Browser(DRIVER, 1280, 900, wait_seconds=60)
driver = browser.driver
js, by_id, wait = browser.js, browser.by_id, browser.wait
aviso_text, type_into = browser.aviso_text, browser.type_into
downloaded, table_rows, tab, rotameter = (browser.downloaded, browser.table_rows, browser.tab,
                                          browser.rotameter)


def run_and_wait():
    runs = js("return Number(document.body.dataset.corridas || 0)")
    by_id("ComaCalcular").click()
    return wait(f"Number(document.body.dataset.corridas || 0) > {runs}", 30)


def choose_group(name, students=""):
    """Continues with the session of the group `name` through «Sesión del grupo...»."""
    by_id("SesElegirGrupo").click()
    wait("document.getElementById('SesDialogoGrupo').open", 5)
    type_into("SesGrupo", name)
    type_into("SesAlumnos", students)
    by_id("SesGrupoAceptar").click()
    wait("!document.getElementById('SesDialogoGrupo').open", 5)


try:
    browser.open_page(PAGE)

    # The runs that follow are the session of Grupo 4.
    tab("sesion")
    choose_group("Grupo 4", "Ana Pérez\nLuis Gil")
    tab("simulador")
    rotameter("12")
    run_and_wait()
    type_into("TextT1", "40")
    run_and_wait()
    # Enter pressed again at once on the same boxes adds no second row, and the status bar
    # says so.
    run_and_wait()
    repeated = by_id("sbrMensaje").text
    type_into("TextT1", "20")
    rotameter("30")
    run_and_wait()
    aviso_text()  # no physical solution: no row
    # 740 mmHg at the barometer, 30 GPM, T1 40 ºC: T4 is the saturation temperature.
    type_into("TextT1", "40")
    type_into("TextPamb", "740")
    run_and_wait()
    type_into("TextPamb", "700")
    tab("sesion")
    check("every run with results adds a row, a failed one none, the same run again none",
          wait("document.body.dataset.sesion") == "3", js("return document.body.dataset.sesion"))
    check("the status bar says why the same run again adds no row",
          repeated == "Listo!!!! Igual que la ejecución anterior: no se añade a la sesión.",
          repeated)
    marks = js("return Array.from(document.querySelectorAll('#SesTabla tbody tr'), (tr) =>"
               " tr.querySelectorAll('td.sin-sobrecalentamiento').length)")
    check("a T4 without superheating is marked in the table", marks == [0, 0, 1], marks)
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
              len(runs) == 3 and runs[0]["medido"] == {"T2": 29.5} and
              runs[1]["medido"] == {"Mevap": 0.0113} and runs[0]["nota"] == "caudal inestable",
              runs)
        group = json.loads(read.stdout).get("grupo", {})
        history = group.pop("historial", [])
        check("and its group", group ==
              {"nombre": "Grupo 4", "alumnos": ["Ana Pérez", "Luis Gil"]}, read.stdout)
        check("with its students' list and when it was set", len(history) == 1 and
              history[0].get("alumnos") == ["Ana Pérez", "Luis Gil"] and "hora" in history[0],
              history)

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
              table == desktop_table and len(lines) == 4 and
              all(line[-2:] == ["Grupo 4", "Ana Pérez, Luis Gil"] for line in lines[1:]),
              [table, desktop_table])
        check(f"and whether T4 is the saturation temperature ({dialect})",
              [line[-3] for line in lines] ==
              ["T4 sin sobrecalentamiento (sí: T4 = T3)", "no", "no", "sí"], lines)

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
    marked = js("const r = terval.sessionWindow.report();"
                "return [Array.from(r.querySelectorAll('td.sin-sobrecalentamiento'),"
                " (td) => td.textContent), Array.from(r.querySelectorAll('.nota-t4'),"
                " (p) => p.textContent)]")
    check("the report marks the T4 without superheating and says what the mark means",
          len(marked[0]) == 1 and marked[0][0].endswith("*") and
          len(marked[1]) == 1 and
          marked[1][0].startswith("* T4 sin sobrecalentamiento. T4 es aquí la temperatura de "
                                  "saturación a la presión ambiente: el modelo"),
          marked)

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
    # A known group's name typed another way is that group: its name and students stay.
    choose_group("Grupo 5")
    by_id("SesElegirGrupo").click()
    wait("document.getElementById('SesDialogoGrupo').open", 5)
    type_into("SesGrupo", "GRUPO  4")
    students = by_id("SesAlumnos").get_attribute("value")
    by_id("SesGrupoAceptar").click()
    wait("!document.getElementById('SesDialogoGrupo').open", 5)
    check("a known group's name typed another way shows its students and keeps them",
          students == "Ana Pérez\nLuis Gil" and
          by_id("SesGrupoActual").text == "Grupo: Grupo 4   Alumnos: Ana Pérez, Luis Gil" and
          table_rows("SesTabla") == before, [students, by_id("SesGrupoActual").text])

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

    # A session the desktop wrote opens in the page as its group's session, after a question
    # when that group has runs kept here.
    desktop = os.path.join(work, "del-escritorio.json")
    open(desktop, "wb").write(subprocess.run([LOADER, "ejemplo"], capture_output=True,
                                             check=True).stdout)
    by_id("SesArchivo").send_keys(desktop)
    opened = ("document.body.dataset.sesion === '2' && document.querySelector('#SesNota-1')"
              ".value !== 'caudal inestable'")
    asked = "document.getElementById('SesPregunta').open"
    wait(f"{asked} || {opened}", 5)
    if js("return " + asked):
        by_id("SesSi").click()
    wait(opened, 5)
    rows = table_rows("SesTabla")
    note = by_id("SesNota-1").get_attribute("value")
    check("a session the desktop wrote opens in the page",
          len(rows) == 2 and rows[0][1:4] == ["1", "10:15:30", "25"] and rows[1][3] == "300" and
          by_id("SesMedido-1-T2").get_attribute("value") == "30.5" and
          note == "caudal inestable, válvula «B»" and
          by_id("SesGrupo").get_attribute("value") == "Grupo 3", [rows, note])
    kept = js("return ['grupo-3', 'grupo-4', 'grupo-5'].map((k) => JSON.parse(localStorage"
              ".getItem('terval-simulator/sesion-grupo-' + k)).ejecuciones.length)")
    check("as its group's session, beside the other groups' sessions", kept == [2, 3, 1], kept)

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

    browser.no_console_errors()
finally:
    browser.quit()
    shutil.rmtree(work, ignore_errors=True)

finish()

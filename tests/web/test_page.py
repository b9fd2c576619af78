#!/usr/bin/env python3
"""The web page in a real browser: headless Chromium opens terval-simulator.html from disk.

    test_page.py PAGE.html KALVEX TREE CHROMEDRIVER

A run typed into the boxes shows what the native kalvex gives for the same PASS.txt, and its
download is that kalvex's resultados.txt byte for byte; a decimal comma; an out-of-range box gets
its AVISO; a run without a physical solution says so, shows no numbers and names where the model
answers with one input changed; a unit list converts;
the manual opens and follows its links; the page fits a tablet's width; every control of the
main window stands where the desktop's form puts it; and no request leaves the page.
"""
import concurrent.futures
import json
import os
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, check, finish, native  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PAGE, KALVEX, TREE, DRIVER = (os.path.abspath(a) for a in sys.argv[1:5])
RESULT_BOXES = ("lblT2", "lblT3", "lblT4", "lblT5", "lblT6", "lblFlujoEvap", "lblFlujoCond")


def native_results(pass_text):
    """The native engine's exit code and resultados.txt for this PASS.txt."""
    return native(KALVEX, os.path.join(TREE, "data"), pass_text)


def shown(value, decimals):
    """A result as the boxes show it in the browser's language (Spanish: a decimal comma), with
    the decimals of the results file."""
    return f"{value:.{decimals}f}".replace(".", ",")


def boxes_for(results):
    """What the seven boxes show for a results file: its own texts, with a decimal comma."""
    lines = results.split(b"\r\n")
    t = [x.decode().replace(".", ",") for x in lines[8].split()]
    flows = [x.decode().replace(".", ",") for x in lines[10].split()]
    return t[:5] + flows[:2]


def nearby_by_native(js):
    """The sentence a refused run's AVISO must add at T1 20 ºC, 30 GPM, 10 psig (the barometer at
    700 mmHg and 25 ºC): the page's own sentence for what the native kalvex answers at every value
    of the three scales, the other inputs as in the run (with the browser's decimal comma)."""
    own = {"t1": 20, "rotametro": 30, "presion": 10}

    def code(variable, value):
        f = dict(own, **{variable: value})
        return native_results(f"{f['t1']:.15g}  25  695.39  {f['presion']:.15g}  73  "
                              f"{f['rotametro']:.15g}  1  2\r\n")[0]

    found = []
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for variable in ("t1", "rotametro", "presion"):
            values = js(f"return terval.core.scaleValues('{variable}', 2)")
            codes = list(pool.map(lambda v: code(variable, v), values))
            found.append({"variable": variable, "scan": {
                "values": values, "answered": [c == 0 for c in codes], "complete": True}})
    run = {"t1": 20, "tamb": 25, "pamb": 695.39, "pressure": 10, "level": 73, "rotameter": 30,
           "method": 1, "unit": 2}
    return js("return terval.core.nearbyText(arguments[0], arguments[1], ',')", run, found)


def form_boxes():
    """Each control of the main window's client area as the desktop's form places it, by name:
    the group box it stands in (Form1 for the window itself) and its left, top, width and height
    in the form's pixels, which the page's stage is drawn in."""
    form = ET.parse(os.path.join(TREE, "desktop", "main", "form1.ui")).getroot()
    boxes = {}

    def walk(parent, holder):
        for widget in parent.findall("widget"):
            rect = widget.find("property[@name='geometry']/rect")
            if rect is not None:
                boxes[widget.get("name")] = [holder] + [
                    int(rect.find(k).text) for k in ("x", "y", "width", "height")]
            walk(widget, widget.get("name"))

    walk(form.find(".//widget[@name='centralwidget']"), "Form1")
    return boxes


# The page's box of each control as the browser laid it out, as form_boxes() gives them: a radio
# button's box is the label that holds it with its text.
PAGE_BOXES = """
    const boxes = {};
    for (const name of arguments[0]) {
        let e = document.getElementById(name);
        if (e && e.type === "radio") e = e.closest("label");
        const laid = e && getComputedStyle(e);
        boxes[name] = e && [e.offsetParent && e.offsetParent.id].concat(
            ["left", "top", "width", "height"].map((side) => parseFloat(laid[side])));
    }
    return boxes;"""


def pass_line(case):
    rows = json.load(open(os.path.join(TREE, "tests", "shared", "casos.json"), encoding="utf-8"))
    return next(r["pass"] for r in rows["entradas"] if r["por_que"] == case)


# A Spanish browser: the page's numbers take its decimal comma.
browser = Browser(DRIVER, 1280, 800, prefs={"intl.accept_languages": "es-ES,es"},
                  performance_log=True)
driver, download_dir = browser.driver, browser.download_dir
js, by_id, wait = browser.js, browser.by_id, browser.wait
aviso_text, type_into = browser.aviso_text, browser.type_into


def results_on_show():
    return [js(f"return document.getElementById('{b}').textContent") for b in RESULT_BOXES]


def run_and_wait(press):
    runs = js("return Number(document.body.dataset.corridas || 0)")
    press()
    return wait(f"Number(document.body.dataset.corridas || 0) > {runs}", 30)


try:
    driver.get("file://" + os.path.abspath(PAGE))
    check("the page gets ready", wait("document.body.dataset.listo", 20) is not None)

    # Every control stands where the desktop's form puts it, in the same group box; only the
    # tubes' liquid (their top and height) follows the level, as on the desktop.
    form = form_boxes()
    found = js(PAGE_BOXES, list(form))
    if found["Tubos"]:
        found["Tubos"][2::2] = form["Tubos"][2::2]
    misplaced = {name: [box, found[name]] for name, box in form.items() if found[name] != box}
    check("the controls stand where Form1.ui puts them", not misplaced, misplaced)

    # The keyboard goes along the road of a run.
    by_id("TextPress").click()
    order = ["TextPress"]
    for _ in range(10):
        driver.switch_to.active_element.send_keys(Keys.TAB)
        order.append(js("return document.activeElement.id"))
    wanted = ["TextPress", "TextNivel", "VSNivel", "TextT1", "ListT1", "CommandRot", "TextTamb",
              "TextPamb", "Commpress", "OpCOCO", "ComaCalcular"]
    check("Tab goes along the road of a run", order == wanted, order)

    # A run typed as a student types it: the boxes, the rotameter dialog, the button.
    type_into("TextPress", "10")
    type_into("TextNivel", "73")
    type_into("TextT1", "25")
    by_id("CommandRot").click()
    # The float follows the mouse on the drawn rotameter, up to the top of its scale.
    tube = by_id("Image1")
    ActionChains(driver).move_to_element_with_offset(tube, 0, 100).click_and_hold() \
        .move_to_element_with_offset(tube, 0, -140).release().perform()
    check("dragging the float to the top reads 30", by_id("TextRota").get_attribute("value") == "30",
          by_id("TextRota").get_attribute("value"))
    type_into("TextRota", "12")
    by_id("OKButton").click()
    check("the rotameter reading is taken", by_id("Label9").text == "12 GPM", by_id("Label9").text)
    code, results = native_results(pass_line("el punto de diseño"))
    ran = run_and_wait(lambda: by_id("ComaCalcular").click())
    check("a typed run ends with results", ran and by_id("sbrMensaje").text == "Listo!!!!",
          by_id("sbrMensaje").text)
    check("a typed run shows the native engine's results", results_on_show() == boxes_for(results),
          f"{results_on_show()} against {boxes_for(results)}")
    check("the status bar tells how the condenser was solved",
          by_id("sbrSolucion").text == "Condensador: solución iterativa", by_id("sbrSolucion").text)
    check("the flow the reading stands for is beside it",
          js("return document.getElementById('lblCaudal').textContent").endswith(" kg/s"),
          js("return document.getElementById('lblCaudal').textContent"))
    check("the corrected barometer reading is shown with the language's decimal comma",
          by_id("TextPambc").get_attribute("value") == "695,39",
          by_id("TextPambc").get_attribute("value"))

    by_id("mnuGC").click()
    saved = os.path.join(download_dir, "resultados.txt")
    end = time.monotonic() + 10
    while not os.path.exists(saved) and time.monotonic() < end:
        time.sleep(0.05)
    check("the saved resultados.txt is the native engine's, byte for byte",
          os.path.exists(saved) and open(saved, "rb").read() == results)

    # Printed: an empty line, then the lines of resultados.txt; copied: its text.
    js("window.print = () => {};")
    by_id("mnuImprimir").click()
    lines = results.decode("cp1252").split("\r\n")
    check("the printout holds the results file's lines",
          js("return document.getElementById('impresion').textContent")
          == "\n" + "\n".join(lines[:-1] if lines[-1] == "" else lines))
    driver.execute_cdp_cmd("Browser.grantPermissions",
                           {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    by_id("mnuCopiar").click()
    copied = driver.execute_async_script(
        "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('! ' + e));")
    check("the copy is the results file's text", copied == results.decode("cp1252"), repr(copied[:80]))

    # The unit lists convert the box beside them, and back.
    t2 = float(results.split(b"\r\n")[8].split()[0])
    for unit, value in (("K", t2 + 273.15), ("ºF", t2 * (9 / 5) + 32), ("ºC", t2)):
        js("const l = document.getElementById('listT2'); l.value = arguments[0];"
           "l.dispatchEvent(new Event('change'));", unit)
        check(f"listT2 in {unit}", by_id("lblT2").text == shown(value, 2),
              f"{by_id('lblT2').text} against {shown(value, 2)}")

    # A decimal comma, and Enter in a box presses "CALCULAR!!!!".
    type_into("TextT1", "25,5")
    code, results = native_results(pass_line("coma decimal"))
    run_and_wait(lambda: by_id("TextT1").send_keys(Keys.ENTER))
    check("a decimal comma runs as a point", results_on_show() == boxes_for(results),
          f"{results_on_show()} against {boxes_for(results)}")

    # A letter is not typed into a numeric box.
    by_id("TextPress").send_keys("a")
    check("a letter is refused", by_id("TextPress").get_attribute("value") == "10",
          by_id("TextPress").get_attribute("value"))

    # Results on show that no longer answer the inputs are marked as such.
    type_into("TextPress", "11")
    check("results of earlier inputs are marked",
          js("return document.getElementById('lblT2').classList.contains('anterior')")
          and by_id("sbrMensaje").text == "Resultados de la corrida anterior: pulse CALCULAR!!!!",
          by_id("sbrMensaje").text)

    # An out-of-range box gets its AVISO and the run ends there.
    type_into("TextPress", "212")
    by_id("ComaCalcular").click()
    check("an out-of-range pressure gets its AVISO",
          aviso_text() == "La presión de entrada debe ser mayor que 0 psig y no pasar de 211 psig.")
    type_into("TextPress", "10")

    # A run the model cannot answer (cold water at the rotameter's top): the engine's own
    # outcome at once, no numbers on show, and where the model answers with one input changed
    # once the search ends (given time enough for a loaded machine; the page's bound is 2 s).
    # Every text the AVISO shows is recorded as it changes, with the status bar and the button.
    type_into("TextT1", "20")
    by_id("CommandRot").click()
    type_into("TextRota", "30")
    by_id("OKButton").click()
    js("terval.form1.setNearbyTimeLimit(30000); window.avisos = [];"
       "new MutationObserver(() => avisos.push([AvisoTexto.textContent, sbrMensaje.textContent,"
       "  ComaCalcular.disabled])).observe(AvisoTexto, { childList: true, subtree: true,"
       "  characterData: true });")
    refused = ("El modelo de la unidad no tiene solución física para estas condiciones; no es un "
               "fallo del programa. Para qué condiciones responde el modelo lo explican el README "
               "y el manual (Ayuda > Manual del simulador, «¿Cuándo responde el modelo?»).")
    searching = "Buscando condiciones cercanas en las que el modelo responde..."
    nearby = nearby_by_native(js)
    run_and_wait(lambda: by_id("ComaCalcular").click())
    check("and shows no numbers", all(t == "" for t in results_on_show()), results_on_show())
    wait("document.body.dataset.cercanas === 'listo'", 40)
    shown_texts = js("return avisos")
    check("a run without a physical solution says so at once, while the scans search",
          shown_texts and shown_texts[0] == [refused + "\n\n" + searching, searching, True],
          shown_texts)
    check("then its AVISO names where the model answers with one input changed",
          shown_texts and shown_texts[-1][0] == refused + "\n\n" + nearby, shown_texts)
    check("and the button and the status bar are free again",
          not js("return ComaCalcular.disabled") and by_id("sbrMensaje").text == "",
          by_id("sbrMensaje").text)
    aviso_text()

    # A search cut short by its bound says so. The search's engines stay ready from the run
    # before, so some may still end a run within the bound: the sentence then says how far each
    # condition got, and for the others that none of their values was tried.
    js("terval.form1.setNearbyTimeLimit(1); avisos.length = 0;")
    run_and_wait(lambda: by_id("ComaCalcular").click())
    wait("document.body.dataset.cercanas === 'listo'", 40)
    cut_short = "la búsqueda se cortó por falta de tiempo antes de probar"
    # The AVISO's last text may come a moment after the search is marked as done.
    wait("AvisoTexto.textContent.includes(" + json.dumps(cut_short) + ")", 10)
    shown_text = js("return AvisoTexto.textContent")
    check("a search cut short by its bound says so",
          shown_text.startswith(refused + "\n\n") and cut_short in shown_text, shown_text)
    aviso_text()

    # Closing the AVISO before the scans end stops them at once (they take far longer than
    # this): the button is free, and nothing more is shown.
    js("terval.form1.setNearbyTimeLimit(30000); avisos.length = 0;")
    run_and_wait(lambda: by_id("ComaCalcular").click())
    aviso_text()
    check("closing the AVISO early stops the scans",
          js("return [document.body.dataset.cercanas, ComaCalcular.disabled,"
             " document.getElementById('AVISO').open]") == ["listo", False, False])
    js("terval.form1.setNearbyTimeLimit(2000)")

    # A run stopped at the time limit says so; the next run has an engine again.
    type_into("TextT1", "25")
    js("terval.engine.setTimeLimit(1)")
    run_and_wait(lambda: by_id("ComaCalcular").click())
    check("a run past the time limit is stopped and says so",
          aviso_text() == "La simulación no terminó en 0.001 segundos y se detuvo.")
    js("terval.engine.setTimeLimit(20000)")
    run_and_wait(lambda: by_id("ComaCalcular").click())
    check("the next run gives results", by_id("sbrMensaje").text == "Listo!!!!", by_id("sbrMensaje").text)

    # A condenser solved directly, with a T4 that found no superheating (at a barometer of
    # 740 mmHg the superheating section's relation has no root): both said.
    type_into("TextT1", "45")
    type_into("TextPamb", "740")
    by_id("CommandRot").click()
    type_into("TextRota", "30")
    by_id("OKButton").click()
    run_and_wait(lambda: by_id("ComaCalcular").click())
    check("a condenser solved directly and a T4 without superheating are said",
          by_id("sbrSolucion").text == "Condensador: solución directa · T4 sin sobrecalentamiento"
          and js("return document.getElementById('lblT4').classList.contains('sin-sobrecalentamiento')"),
          by_id("sbrSolucion").text)

    # The manual, and a link between its pages.
    by_id("mnuManual").click()
    check("the manual opens", wait("document.getElementById('Manual').open", 5)
          and "Manual del simulador" in by_id("ManualPagina").text)
    driver.find_element(By.CSS_SELECTOR, "#ManualPagina a[href='entradas.html']").click()
    check("a link of the manual opens its page",
          "Los datos de operación" in by_id("ManualPagina").find_element(By.TAG_NAME, "h1").text,
          by_id("ManualPagina").text[:80])
    by_id("ManualCerrar").click()

    # A tablet's width: the schematic scaled down, nothing cut off at the sides.
    driver.set_window_size(768, 1024)
    time.sleep(0.3)
    widths = js("return [document.documentElement.scrollWidth, window.innerWidth,"
                "document.getElementById('escenario').getBoundingClientRect().width]")
    check("the page fits 768 px", widths[0] <= widths[1] and widths[2] <= widths[1], widths)

    # Nothing but the page itself was requested: no address on any network, no other file.
    page_url = "file://" + os.path.abspath(PAGE)
    requested = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if not (url == page_url or url.startswith("data:") or url.startswith("blob:")):
                requested.append(url)
    check("no request leaves the page", not requested, requested)
    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check("no error in the browser's console", not errors, errors)
finally:
    browser.quit()

finish()

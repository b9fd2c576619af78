"""Headless Chromium for the page's tests, the few ways they act on the page, how they report a
check and what the native kalvex gives them to compare with.

The browser keeps its sandbox for an ordinary user; only as root, where Chromium will not start
with it, is it turned off.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

TABLES = ("bd.txt", "bd2.txt", "bd3.txt", "bd4.txt")
failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else f": {detail}"))
    if not ok:
        failures.append(what)


def finish():
    """Says how the checks went and exits with 1 when any failed."""
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


def native(kalvex, tables_dir, pass_text):
    """The native engine's exit code and resultados.txt (None when it wrote none) for this
    PASS.txt, run in a fresh folder with the tables of tables_dir."""
    with tempfile.TemporaryDirectory(prefix="kalvex-pagina-") as d:
        for t in TABLES:
            shutil.copy(os.path.join(tables_dir, t), d)
        with open(os.path.join(d, "PASS.txt"), "w", newline="") as f:
            f.write(pass_text)
        p = subprocess.run([kalvex], cwd=d, capture_output=True, timeout=60)
        path = os.path.join(d, "resultados.txt")
        return p.returncode, (open(path, "rb").read() if os.path.exists(path) else None)


def chromium_arguments(width, height):
    arguments = ["--headless=new", "--disable-gpu", f"--window-size={width},{height}",
                 "--lang=es-ES", "--disable-background-networking", "--no-first-run"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        arguments.append("--no-sandbox")
    return arguments


class Browser:
    """One browser whose downloads land in a fresh folder of their own."""

    def __init__(self, chromedriver, width, height, prefs=None, performance_log=False,
                 wait_seconds=30):
        self.download_dir = tempfile.mkdtemp(prefix="terval-descargas-")
        self.wait_seconds = wait_seconds
        options = Options()
        for argument in chromium_arguments(width, height):
            options.add_argument(argument)
        if prefs:
            options.add_experimental_option("prefs", prefs)
        logs = {"browser": "ALL"}
        if performance_log:
            logs["performance"] = "ALL"
        options.set_capability("goog:loggingPrefs", logs)
        self.driver = webdriver.Chrome(service=Service(chromedriver), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.download_dir})

    def quit(self):
        """Closes the browser and removes its downloads."""
        self.driver.quit()
        shutil.rmtree(self.download_dir, ignore_errors=True)

    def js(self, *arguments):
        return self.driver.execute_script(*arguments)

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def wait(self, condition, seconds=None):
        """The first true value of a JavaScript expression, or None when the time runs out."""
        end = time.monotonic() + (self.wait_seconds if seconds is None else seconds)
        while time.monotonic() < end:
            value = self.js("return " + condition)
            if value:
                return value
            time.sleep(0.05)
        return None

    def aviso_text(self):
        """The text of the open AVISO, closed by its button; None when no AVISO is open."""
        if not self.wait("document.getElementById('AVISO').open", 5):
            return None
        text = self.js("return document.getElementById('AvisoTexto').textContent")
        self.by_id("AvisoAceptar").click()
        self.wait("!document.getElementById('AVISO').open", 5)
        return text

    def type_into(self, box, text):
        element = self.by_id(box)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(Keys.BACKSPACE)
        element.send_keys(text)

    def open_page(self, page):
        """Opens the page from disk and types the base case the tests of its tabs start from:
        10 psig, 73 cm, 25 ºC."""
        self.driver.get("file://" + page)
        check("the page gets ready", self.wait("document.body.dataset.listo", 20) is not None)
        for box, text in (("TextPress", "10"), ("TextNivel", "73"), ("TextT1", "25")):
            self.type_into(box, text)

    def downloaded(self, name, seconds=10):
        """The bytes of a finished download, removed from the download folder."""
        path = os.path.join(self.download_dir, name)
        end = time.monotonic() + seconds
        while not os.path.exists(path) and time.monotonic() < end:
            time.sleep(0.05)
        if not os.path.exists(path):
            return None
        data = open(path, "rb").read()
        os.remove(path)
        return data

    def table_rows(self, table):
        return self.js("return Array.from(document.querySelectorAll('#' + arguments[0] +"
                       " ' tbody tr')).map((r) => Array.from(r.cells).map((c) => c.textContent))",
                       table)

    def tab(self, name):
        self.by_id("pestana-" + name).click()

    def rotameter(self, reading):
        """Sets the rotameter's reading through its dialog."""
        self.by_id("CommandRot").click()
        self.type_into("TextRota", reading)
        self.by_id("OKButton").click()
        self.wait(f"document.getElementById('Label9').textContent === '{reading} GPM'", 10)

    def no_console_errors(self):
        errors = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        check("no error in the browser's console", not errors, errors)

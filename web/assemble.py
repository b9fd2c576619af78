#!/usr/bin/env python3
"""Puts the web edition together into one self-contained HTML file.

    web/assemble.py --top TREE --engine kalvex-web.js --wasm kalvex-web.wasm
                    --core terval-core.js --core-wasm terval-core.wasm --out PAGE.html
                    [--minify EMSCRIPTEN_ROOT]

Everything goes inside the page: the styles, the scripts (those of web/scripts.txt, after the
rules core's factory), the rules core compiled to WebAssembly, the worker and the engine
compiled to WebAssembly, the property and barometer tables of data/ and the manual's pages of
assets/manual/ (these five gzip-compressed, 7 bits to a character), the pictures of
assets/images/, and the places and sizes of the main window's controls, read from
desktop/main/form1.ui. The page loads nothing else. With
--minify, the page's scripts and the worker's (the engine's glue code with it) go in minified
by web/minify.js; the libraries from npm go in as their packages ship them.
"""
import argparse
import base64
import gzip
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# The list of the page's scripts (of web/), in the order they build on each other.
SCRIPT_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts.txt")
TABLES = ["bd.txt", "bd2.txt", "bd3.txt", "bd4.txt", "temperatura.txt", "latitud.txt"]
HELP_PAGES = ["index.html", "unidad.html", "entradas.html", "resultados.html", "barometro.html",
              "metodos.html", "responde.html", "estudio.html", "sesion.html", "practica.html", "tablas.html",
              "ficheros.html"]
# Pictures the scripts draw afresh, carried as SVG text.
DRAWN = ["rotametro-boton.svg"]
LIMIT = 2 * 1024 * 1024


def page_scripts(list_path=SCRIPT_LIST):
    """The names of web/scripts.txt, in its order: every script of the page."""
    with open(list_path, encoding="utf-8") as f:
        return [line.strip() for line in f
                if line.strip() and not line.startswith("#") and not line.startswith("---")]


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def inside_script(text, what):
    """Text that goes inside a <script> element as it is: it must not close the element."""
    if re.search(r"</script", text, re.IGNORECASE):
        sys.exit(f"assemble: {what} holds '</script' and cannot go inside the page")
    return text


def library(package, name):
    """A library from npm, with its licence in a comment in front of it."""
    meta = json.loads(read(os.path.join(package, "package.json")))
    licence = read(os.path.join(package, "LICENSE")).replace("*/", "* /")
    code = read(os.path.join(package, "dist", name))
    return inside_script(f"/*! {meta['name']} {meta['version']} ({meta['license']})\n{licence}*/\n"
                         f"{code}", name)


def minified(text, emscripten, what):
    """The script `text` through web/minify.js (with Emscripten's parser and mangler)."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "minify.js")
    done = subprocess.run(["node", script, emscripten], input=text.encode("utf-8"),
                          capture_output=True)
    if done.returncode != 0:
        sys.exit(f"assemble: {what} could not be minified: "
                 f"{done.stderr.decode('utf-8', 'replace').strip()}")
    return done.stdout.decode("utf-8")


# The 7-bit values the page's text cannot carry as themselves: NUL and CR, which the browser's
# parser changes, "<", which could end the element, and "@", which begins the placeholders.
UNSAFE = (0, 13, 60, 64)


def packed(data):
    """Bytes as the page carries its code: gzip-compressed (with no time in the header, so that
    the same build gives the same page), then written 7 bits to a character, which in UTF-8 costs
    8/7 of the bytes (base64 costs 4/3). A 7-bit value is its own character, but for one of
    UNSAFE (index k), which goes with the value after it (d) as one character, U+0100 + 128 k + d
    (two bytes), or U+0080 + k when it is the last. The page unpacks them with terval.unpack."""
    compressed = gzip.compress(data, compresslevel=9, mtime=0)
    values, bits, held = [], 0, 0
    for byte in compressed:
        bits, held = (bits << 8) | byte, held + 8
        while held >= 7:
            held -= 7
            values.append((bits >> held) & 127)
        bits &= (1 << held) - 1
    if held:
        values.append((bits << (7 - held)) & 127)
    text, i = [], 0
    while i < len(values):
        if values[i] not in UNSAFE:
            text.append(chr(values[i]))
        elif i + 1 < len(values):
            text.append(chr(0x100 + 128 * UNSAFE.index(values[i]) + values[i + 1]))
            i += 1
        else:
            text.append(chr(0x80 + UNSAFE.index(values[i])))
        i += 1
    return "".join(text)


def as_json(value):
    # "</" and "<!--" escaped, so that no text of the data can end its <script> element or
    # change how it is read ("<\\/" is "</" in JSON).
    text = json.dumps(value, ensure_ascii=False)
    return text.replace("</", "<\\/").replace("<!--", "\\u003c!--")


def css(text):
    """A style sheet without its comments and with its blanks as one space (no string of these
    style sheets holds a comment or a run of blanks)."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.DOTALL)
    return re.sub(r"\s+", " ", text).strip()


# The page's element for a control of the main window whose box has another name: a radio
# button and its text are one label on the page.
FORM_BOXES = {"OpEqBi": "rotOpEqBi", "OpCOCO": "rotOpCOCO"}


def form_geometry(ui, page):
    """The places and sizes of the main window's controls as the desktop's form has them: a
    style rule for each control of its client area, keyed by the control's name. The page's stage
    is drawn in the form's pixels, one to one, and a group box's controls are placed inside it,
    as on the desktop. A control the page lacks stops the build."""
    area = ET.parse(ui).getroot().find(".//widget[@name='centralwidget']")
    rules = []
    for widget in area.iter("widget"):
        rect = widget.find("property[@name='geometry']/rect")
        if rect is None:
            continue
        box = FORM_BOXES.get(widget.get("name"), widget.get("name"))
        if f'id="{box}"' not in page:
            sys.exit(f"assemble: the page has no element for {widget.get('name')} of {ui}")
        x, y, width, height = (int(rect.find(k).text) for k in ("x", "y", "width", "height"))
        rules.append(f"#{box} {{ left: {x}px; top: {y}px; width: {width}px; height: {height}px; }}")
    return " ".join(rules)


def svg_markup(text):
    """An SVG file as markup to put inside the page: no XML declaration, no comments, no blanks
    between tags (no text of these pictures begins or ends with a blank)."""
    text = re.sub(r"<\?xml[^>]*\?>", "", text)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.DOTALL).strip()
    return re.sub(r">\s+<", "><", text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--top", required=True)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--wasm", required=True)
    ap.add_argument("--core", required=True, help="the rules core's factory (Emscripten's)")
    ap.add_argument("--core-wasm", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--uplot", required=True, help="the uplot package as npm installed it")
    ap.add_argument("--minify", metavar="EMSCRIPTEN_ROOT",
                    help="minify the scripts with the parser and mangler of this Emscripten")
    a = ap.parse_args()
    web = os.path.join(a.top, "web")
    images = os.path.join(a.top, "assets", "images")

    page = read(os.path.join(web, "index.html"))
    uplot = os.path.join(a.uplot, "dist")
    styles = [css(read(os.path.join(web, "style.css"))), css(read(os.path.join(web, "vistas.css"))),
              read(os.path.join(uplot, "uPlot.min.css"))]
    styles.insert(1, form_geometry(os.path.join(a.top, "desktop", "main", "form1.ui"), page))
    page = page.replace("@@STYLE@@", "\n".join(styles))
    page = page.replace("@@INTER_SVG@@", svg_markup(read(os.path.join(images, "inter.svg"))))

    def image(m):
        svg = svg_markup(read(os.path.join(images, m.group(1))))
        return "data:image/svg+xml;base64," + base64.b64encode(svg.encode("utf-8")).decode("ascii")

    page = re.sub(r"@@IMG:([a-z0-9-]+\.svg)@@", image, page)

    data = {name: read(os.path.join(a.top, "data", name)) for name in TABLES}
    data["images"] = {name: read(os.path.join(images, name)) for name in DRAWN}
    page = page.replace("@@TABLES@@", packed(as_json(data).encode("utf-8")))
    help_dir = os.path.join(a.top, "assets", "manual")
    help_pages = {n: read(os.path.join(help_dir, n)) for n in HELP_PAGES}
    page = page.replace("@@HELP@@", packed(as_json(help_pages).encode("utf-8")))

    page = page.replace("@@WASM@@", packed(read(a.wasm, "rb")))
    worker = read(a.engine) + "\n" + read(os.path.join(web, "engine", "worker.js"))
    page = page.replace("@@CORE_WASM@@", packed(read(a.core_wasm, "rb")))
    own = "\n".join([inside_script(read(a.core), "the rules core")] +
                    [inside_script(read(os.path.join(web, s)), s) for s in page_scripts()])
    if a.minify:
        worker = minified(worker, a.minify, "the worker")
        own = minified(own, a.minify, "the page's scripts")
    page = page.replace("@@WORKER@@", packed(worker.encode("utf-8")))
    scripts = "\n".join([library(a.uplot, "uPlot.iife.min.js"), inside_script(own, "the page")])
    page = page.replace("@@SCRIPTS@@", scripts)

    left = re.findall(r"@@[A-Z_:a-z0-9.-]+@@", page)
    if left:
        sys.exit(f"assemble: placeholders left in the page: {', '.join(sorted(set(left)))}")
    size = len(page.encode("utf-8"))
    if size > LIMIT:
        sys.exit(f"assemble: the page is {size} bytes, more than {LIMIT}")
    tmp = a.out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, a.out)
    print(f"{a.out}: {size} bytes")


if __name__ == "__main__":
    main()

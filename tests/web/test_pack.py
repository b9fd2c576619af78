"""The page's code as web/assemble.py packs it (gzip, 7 bits to a character) and as the page's
terval.unpack (web/engine/core.js) unpacks it, under Node: every byte back, a text the page can
carry, and a plain error in a browser without DecompressionStream.

    test_pack.py NODE TOP
"""
import json
import os
import random
import subprocess
import sys

node, top = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(top, "web"))
from assemble import packed  # noqa: E402
import gzip  # noqa: E402

UNPACK = r"""
globalThis.terval = {};
require(process.argv[1]);
const texts = JSON.parse(require("fs").readFileSync(0, "utf8"));
(async () => {
    const out = [];
    for (const t of texts) out.push(Buffer.from(await terval.unpack(t)).toString("hex"));
    const damaged = texts[4].slice(0, 1000) + "x" + texts[4].slice(1001);
    const broken = await terval.unpack(damaged).then(() => "taken", () => "refused");
    delete globalThis.DecompressionStream;
    const refused = await terval.unpack(texts[0]).then(() => "", (e) => e.message);
    console.log(JSON.stringify({ out, broken, refused }));
})();
"""

failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else f": {detail}"))
    if not ok:
        failures.append(what)


rng = random.Random(7)
cases = [  # [what, bytes]
    ("nothing", b""),
    ("one byte", b"\x00"),
    ("every byte value", bytes(range(256)) * 4),
    ("text that compresses well", b"var x=1;\n" * 5000),
    ("200 kB of noise, every character the text uses", rng.randbytes(200000)),
]
# Inputs whose packed text ends on an unsafe value alone (U+0080 + k), which the longer ones
# rarely do.
ending = [b for b in (rng.randbytes(rng.randint(1, 40)) for _ in range(3000))
          if 0x80 <= ord(packed(b)[-1]) < 0x100]
cases += [("an unsafe value last", b) for b in ending[:8]]
check("inputs that end on an unsafe value alone were found", len(ending) >= 8, len(ending))

texts = [packed(data) for _, data in cases]
done = subprocess.run([node, "-e", UNPACK, os.path.join(top, "web", "engine", "core.js")],
                      input=json.dumps(texts), capture_output=True, text=True, timeout=60)
check("node unpacks them", done.returncode == 0, done.stderr)
answer = (json.loads(done.stdout) if done.returncode == 0
          else {"out": [], "broken": "", "refused": ""})
for (what, data), text, back in zip(cases, texts, answer["out"] + [None] * len(cases)):
    check(f"{what}: the same bytes back", back == data.hex(), (back or "")[:80])
    bad = sorted({c for c in text if c in "\0\r<@" or ord(c) > 0x2FF})
    check(f"{what}: no character the page cannot carry as it is", not bad, bad)
check("damaged code is refused, not taken", answer["broken"] == "refused", answer["broken"])
check("a browser without DecompressionStream is told so",
      answer["refused"].startswith("le falta DecompressionStream"), answer["refused"])
check("the same bytes give the same text", packed(cases[4][1]) == texts[4])
noise = len(texts[4].encode("utf-8")) / len(gzip.compress(cases[4][1]))
check("noise costs about 8/7 of its compressed bytes", noise < 1.16, noise)

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)

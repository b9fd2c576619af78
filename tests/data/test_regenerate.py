"""Regenerates the data files and compares them byte for byte with the committed ones.
The generator checks its own interpolation errors before it writes anything.

    test_regenerate.py GENERATOR DATA_DIR

Exit code 77 (skipped) where the Python module iapws is missing.
"""

import os
import subprocess
import sys
import tempfile

SKIP = 77
FILES = ["bd.txt", "bd2.txt", "bd3.txt", "bd4.txt", "temperatura.txt", "latitud.txt"]


def first_difference(a, b):
    for n, (la, lb) in enumerate(zip(a.splitlines(), b.splitlines()), 1):
        if la != lb:
            return "line %d: committed %r, generated %r" % (n, la, lb)
    return "committed %d lines, generated %d" % (len(a.splitlines()), len(b.splitlines()))


def main(generator, data):
    try:
        import iapws  # noqa: F401
    except ImportError:
        print("SKIPPED: the Python module iapws is missing (Debian package python3-iapws, "
              "installed by tools/install-deps); cannot regenerate the tables")
        return SKIP
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([sys.executable, generator, "--out", out, "--quiet"])
        if run.returncode != 0:
            print("FAILED: the generator ended with exit code %d" % run.returncode)
            return 1
        stale = []
        for name in FILES:
            with open(os.path.join(data, name), "rb") as f:
                committed = f.read()
            with open(os.path.join(out, name), "rb") as f:
                generated = f.read()
            if committed != generated:
                stale.append("%s: %s" % (name, first_difference(
                    committed.decode("ascii", "replace"), generated.decode("ascii"))))
    if stale:
        print("FAILED: the committed tables differ from what the generator writes now "
              "(run tools/make-tables.py and commit the result):")
        for line in stale:
            print("  " + line)
        return 1
    print("the six committed files are what the generator writes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

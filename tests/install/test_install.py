"""The installed copy: the layout under a prefix, the launcher's start directory, a run of
the installed engine from there, an upgrade, the program without a display, and the Debian
package; and the desktop programs and the package built where the web edition's tools are
absent.

    test_install.py BUILD_DIR [TEST ...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = None  # set from the command line
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = "terval-simulator"
DATA_FILES = ["bd.txt", "bd2.txt", "bd3.txt", "bd4.txt", "latitud.txt", "temperatura.txt"]
DESIGN_POINT = b"25 25 697.3 10 73 12 1 2\r\n"


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)


def has_study():
    return os.path.exists(os.path.join(BUILD, "app", "terval-estudio"))


def user_env(home, **extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HOME=home, QT_QPA_PLATFORM="offscreen", **extra)
    return env


def launch(prefix, env, *args):
    """Runs the installed launcher; --version makes the front end end at once."""
    return subprocess.run([os.path.join(prefix, "bin", PACKAGE), *args], env=env,
                          cwd=env["HOME"], capture_output=True, timeout=60)


def run_engine(directory):
    with open(os.path.join(directory, "PASS.txt"), "wb") as f:
        f.write(DESIGN_POINT)
    done = subprocess.run(["./kalvex"], cwd=directory, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("kalvex ended with %d: %r" % (done.returncode, done.stderr))
    with open(os.path.join(directory, "resultados.txt"), "rb") as f:
        return f.read().split(b"\r\n")


class InstalledCopy(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="terval-install-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)

    def prefix(self, name):
        prefix = os.path.join(self.tmp, name)
        install(prefix)
        return prefix

    def assert_links_into(self, start, prefix):
        private = os.path.join(prefix, "lib", PACKAGE)
        share = os.path.join(prefix, "share", PACKAGE)
        expected = {"kalvex": os.path.join(private, "kalvex")}
        expected.update({n: os.path.join(share, n) for n in DATA_FILES})
        for name, target in expected.items():
            path = os.path.join(start, name)
            self.assertTrue(os.path.islink(path), name)
            self.assertTrue(os.path.exists(path), name + " does not resolve")
            self.assertEqual(os.path.realpath(path), os.path.realpath(target), name)

    def test_layout(self):
        prefix = self.prefix("usr")
        private = os.path.join(prefix, "lib", PACKAGE)
        for program in ["bin/" + PACKAGE, "lib/%s/kalvex" % PACKAGE, "lib/%s/%s" % (PACKAGE, PACKAGE)]:
            self.assertTrue(os.access(os.path.join(prefix, program), os.X_OK), program)
        # Every program finds the tables in its own directory, as links into share/.
        for name in DATA_FILES:
            path = os.path.join(private, name)
            self.assertTrue(os.path.islink(path) and not os.path.isabs(os.readlink(path)), name)
            self.assertEqual(os.path.realpath(path),
                             os.path.realpath(os.path.join(prefix, "share", PACKAGE, name)))
        if has_study():
            study = os.path.join(prefix, "bin", "terval-estudio")
            self.assertEqual(os.path.realpath(study),
                             os.path.realpath(os.path.join(private, "terval-estudio")))
        for path in ["share/applications/%s.desktop" % PACKAGE,
                     "share/icons/hicolor/scalable/apps/%s.svg" % PACKAGE,
                     "share/man/man1/kalvex.1.gz", "share/man/man1/%s.1.gz" % PACKAGE,
                     "share/doc/%s/copyright" % PACKAGE, "share/doc/%s/changelog.gz" % PACKAGE]:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)

    def test_installed_study_finds_engine_and_tables_beside_itself(self):
        if not has_study():
            self.skipTest("terval-estudio is not built")
        prefix = self.prefix("usr")
        done = subprocess.run([os.path.join(prefix, "bin", "terval-estudio"), "--variable", "t1",
                               "--desde", "30", "--hasta", "50", "--puntos", "3"],
                              cwd=self.home, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = done.stdout.decode("utf-8-sig").splitlines()[1:]
        self.assertEqual([r.split(";")[15] for r in rows], ["ok"] * 3, rows)
        self.assertEqual(os.listdir(self.home), [])

    def test_start_directory_and_a_run_there(self):
        prefix = self.prefix("usr")
        done = launch(prefix, user_env(self.home), "--version")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, b"terval-simulator 1.0.0\n")
        start = os.path.join(self.home, ".local", "share", PACKAGE)
        self.assert_links_into(start, prefix)
        lines = run_engine(start)
        self.assertEqual(len(lines), 27)  # 26 lines, each ended by CR LF
        self.assertTrue(os.path.isfile(os.path.join(start, "resultados.txt")))

    def test_xdg_data_home(self):
        prefix = self.prefix("usr")
        cases = [("absolute", os.path.join(self.tmp, "datos"), os.path.join(self.tmp, "datos")),
                 ("relative, ignored", "datos", os.path.join(self.home, ".local", "share"))]
        for what, value, data_home in cases:
            with self.subTest(what):
                done = launch(prefix, user_env(self.home, XDG_DATA_HOME=value), "--version")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assert_links_into(os.path.join(data_home, PACKAGE), prefix)

    def test_upgrade_renews_links_and_keeps_user_files(self):
        old = self.prefix("viejo")
        env = user_env(self.home)
        self.assertEqual(launch(old, env, "--version").returncode, 0)
        start = os.path.join(self.home, ".local", "share", PACKAGE)
        first = run_engine(start)
        with open(os.path.join(start, "mi-copia.txt"), "wb") as f:
            f.write(b"mine")
        os.remove(os.path.join(start, "kalvex"))
        os.remove(os.path.join(start, "latitud.txt"))
        with open(os.path.join(start, "latitud.txt"), "wb") as f:
            f.write(b"680 700 720 740\n0 0 0 0\n")

        # The new version lies elsewhere and its wall table differs.
        new = self.prefix("nuevo")
        wall = os.path.join(new, "share", PACKAGE, "bd3.txt")
        with open(wall) as f:
            rows = [line.split() for line in f.read().splitlines()]
        with open(wall, "w") as f:
            for row in rows:
                f.write("%s %g %s\n" % (row[0], float(row[1]) * 2, row[2]))
        self.assertEqual(launch(new, env, "--version").returncode, 0)

        self.assert_links_into(start, new)
        with open(os.path.join(start, "mi-copia.txt"), "rb") as f:
            self.assertEqual(f.read(), b"mine")
        with open(os.path.join(start, "latitud.txt.anterior"), "rb") as f:
            self.assertEqual(f.read(), b"680 700 720 740\n0 0 0 0\n")
        with open(os.path.join(start, "resultados.txt"), "rb") as f:
            self.assertEqual(f.read().split(b"\r\n"), first)
        second = run_engine(start)
        self.assertNotEqual(second[8], first[8], "the run did not use the new wall table")

    def test_incomplete_installation(self):
        prefix = self.prefix("usr")
        os.remove(os.path.join(prefix, "lib", PACKAGE, "kalvex"))
        done = launch(prefix, user_env(self.home), "--version")
        self.assertEqual(done.returncode, 1)
        self.assertIn("incompleta".encode(), done.stderr)


class WithoutDisplay(unittest.TestCase):
    def test_one_sentence_and_a_failure(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        done = subprocess.run([os.path.join(BUILD, "app", PACKAGE)], env=env,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        lines = done.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("no hay pantalla", lines[0])


class DebianPackage(unittest.TestCase):
    def setUp(self):
        for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        self.out = tempfile.mkdtemp(prefix="terval-deb-")
        self.addCleanup(shutil.rmtree, self.out)
        subprocess.run(["cpack", "-G", "DEB", "-B", self.out, "--config",
                        os.path.join(BUILD, "CPackConfig.cmake")],
                       cwd=BUILD, check=True, stdout=subprocess.DEVNULL)
        debs = [f for f in os.listdir(self.out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        self.deb = os.path.join(self.out, debs[0])

    def test_contents_control_and_lintian(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.deb], check=True,
                                 capture_output=True, text=True).stdout
        paths = {line.split()[5].split(" -> ")[0] for line in listing.splitlines()}
        expected = ["./usr/bin/terval-simulator", "./usr/lib/terval-simulator/kalvex",
                    "./usr/lib/terval-simulator/terval-simulator",
                    "./usr/share/applications/terval-simulator.desktop",
                    "./usr/share/icons/hicolor/scalable/apps/terval-simulator.svg",
                    "./usr/share/man/man1/kalvex.1.gz",
                    "./usr/share/man/man1/terval-simulator.1.gz",
                    "./usr/share/doc/terval-simulator/copyright",
                    "./usr/share/doc/terval-simulator/changelog.gz"]
        expected += ["./usr/share/terval-simulator/" + n for n in DATA_FILES]
        expected += ["./usr/lib/terval-simulator/" + n for n in DATA_FILES]
        if has_study():
            expected += ["./usr/bin/terval-estudio", "./usr/lib/terval-simulator/terval-estudio",
                         "./usr/share/man/man1/terval-estudio.1.gz"]
        for path in expected:
            self.assertIn(path, paths)

        depends = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends"], check=True,
                                 capture_output=True, text=True).stdout
        for package in ("libqt6widgets6", "libc6", "qt6-translations-l10n"):
            self.assertIn(package, depends)

        if not shutil.which("lintian"):
            print("lintian is not installed: the package's check is skipped")
            return
        report = subprocess.run(["lintian", "-I", self.deb], capture_output=True, text=True)
        errors = [l for l in report.stdout.splitlines() if l.startswith("E:")]
        self.assertEqual(errors, [], report.stdout)
        # The programs are built with Debian's hardening flags.
        hardening = [l for l in report.stdout.splitlines() if " hardening-" in l]
        self.assertEqual(hardening, [], report.stdout)


def path_without(hidden, directory):
    """A directory of links to every program on PATH but those named in hidden and those of
    Emscripten, for a PATH on which the web edition's tools are absent."""
    os.makedirs(directory, exist_ok=True)
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            program = os.path.join(folder, name)
            link = os.path.join(directory, name)
            if (name in hidden or "emscripten" in os.path.realpath(program)
                    or os.path.lexists(link) or not os.access(program, os.X_OK)
                    or os.path.isdir(program)):
                continue
            os.symlink(program, link)
    return directory


class DesktopWithoutWebTools(unittest.TestCase):
    """A lab PC's build: no Emscripten, Node.js, npm or browser. build/ is configured as the
    tree's scripts configure it; the web edition is left out with one line, and the desktop
    programs and the package are made."""

    HIDDEN = {"node", "nodejs", "npm", "npx", "corepack", "chromium", "chromium-browser",
              "chromedriver", "google-chrome"}

    def setUp(self):
        for tool in ("cmake", "cpack", "dpkg-deb", "dpkg-shlibdeps"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        # Kept in the build tree between runs, so that a second run rebuilds only what changed.
        self.tree = os.path.join(BUILD, "desktop-only")
        # At the same place every run: the tree's cache names the compiler by its link there.
        links = os.path.join(BUILD, "desktop-only-path")
        shutil.rmtree(links, ignore_errors=True)
        path = path_without(self.HIDDEN, links)
        self.env = dict(os.environ, PATH=path)
        for name in ("em++", "emcc", "node", "npm", "chromium", "chromedriver"):
            self.assertIsNone(shutil.which(name, path=path), name)

    def cmake(self, *args):
        return subprocess.run(["cmake", *args], env=self.env, capture_output=True, text=True,
                              timeout=1200)

    def test_desktop_programs_and_package(self):
        configured = self.cmake("-S", SOURCE, "-B", self.tree, "-DTERVAL_WERROR=ON",
                                "-UTERVAL_EMXX", "-UTERVAL_NODE")
        self.assertEqual(configured.returncode, 0, configured.stderr)
        notice = [l for l in configured.stderr.splitlines() if l.strip()]
        self.assertEqual(len(notice), 1, configured.stderr)
        self.assertIn("web edition is not built", notice[0])
        self.assertIn("tools/build-web", notice[0])

        # Half the processors: the other tests run beside this build.
        built = self.cmake("--build", self.tree, "--parallel",
                           str(max(1, (os.cpu_count() or 2) // 2)), "--target", "desktop")
        self.assertEqual(built.returncode, 0, built.stdout[-3000:] + built.stderr)
        for program in ("kalvex", "terval-simulator", "terval-estudio"):
            self.assertTrue(os.access(os.path.join(self.tree, "app", program), os.X_OK), program)
        self.assertNotIn("web edition", built.stdout)
        self.assertFalse(os.path.exists(os.path.join(self.tree, "web", "terval-simulator.html")))
        self.assertEqual(run_engine(os.path.join(self.tree, "app"))[2].split(),
                         [b"10.000", b"73.000", b"25.00", b"12.000"])

        out = tempfile.mkdtemp(prefix="terval-deb-")
        self.addCleanup(shutil.rmtree, out)
        packaged = subprocess.run(["cpack", "-G", "DEB", "-B", out, "--config",
                                   os.path.join(self.tree, "CPackConfig.cmake")],
                                  cwd=self.tree, env=self.env, capture_output=True, text=True)
        self.assertEqual(packaged.returncode, 0, packaged.stdout + packaged.stderr)
        self.assertEqual([f for f in os.listdir(out) if f.endswith(".deb")],
                         ["terval-simulator_1.0.0_amd64.deb"])


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()

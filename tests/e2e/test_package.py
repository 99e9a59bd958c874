"""The Debian package, built the Debian way from a copy of the source tree:
its control data, its files, lintian's verdict, the packaged program
starting on the virtual X server, and its autopkgtests."""

import email.parser
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

import session
from install_layout import DESKTOP, FILES, ICONS, SOURCE, desktop_entry, run
from session import AppCase, EXIT_RECT, TITLE

_deb = None
_tmp = None


def _copy_source(target):
    # dpkg-buildpackage writes next to the tree it builds: keep it out of ours.
    ignore = shutil.ignore_patterns(".git", "build", "build-*", "obj-*", "__pycache__")
    shutil.copytree(SOURCE, target, ignore=ignore, symlinks=True)
    for generated in (".debhelper", "halfbottle", "files"):
        path = os.path.join(target, "debian", generated)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


def setUpModule():
    global _deb, _tmp
    _tmp = tempfile.mkdtemp(prefix="halfbottle-package-")
    unittest.addModuleCleanup(shutil.rmtree, _tmp, ignore_errors=True)
    tree = os.path.join(_tmp, "halfbottle")
    _copy_source(tree)
    cores = len(os.sched_getaffinity(0))
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"parallel={cores} noautodbgsym")
    code, output = run(["dpkg-buildpackage", "-b", "-us", "-uc"], cwd=tree, env=env)
    if code:
        raise AssertionError(f"dpkg-buildpackage failed:\n{output[-4000:]}")
    debs = glob.glob(os.path.join(_tmp, "halfbottle_*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"expected one package, got {debs}")
    _deb = debs[0]
    session.setUpModule()


class Package(unittest.TestCase):

    def field(self, name):
        code, output = run(["dpkg-deb", "--field", _deb, name])
        self.assertEqual(code, 0, output)
        return output.strip()

    def test_control_data(self):
        self.assertEqual(self.field("Package"), "halfbottle")
        depends = [d.strip().split()[0] for d in self.field("Depends").split(",")]
        # Computed from the binary, plus what Qt loads at run time.
        for package in ("libqt6widgets6", "libqt6gui6", "libc6", "fonts-liberation2",
                        "qt6-qpa-plugins"):
            self.assertIn(package, depends)
        self.assertEqual(self.field("Recommends"), "qt6-wayland")

    def test_files(self):
        code, output = run(["dpkg-deb", "--contents", _deb])
        self.assertEqual(code, 0, output)
        files = {line.split()[-1].removeprefix("./") for line in output.splitlines()
                 if not line.startswith("d")}
        expected = {"usr/" + path for path in FILES}
        expected = {path + ".gz" if path.startswith("usr/share/man/") else path
                    for path in expected}
        expected |= {"usr/share/doc/halfbottle/copyright",
                     "usr/share/doc/halfbottle/changelog.gz"}
        self.assertEqual(files, expected)

    def test_lintian_finds_no_error_or_warning(self):
        code, output = run(["lintian", "--fail-on", "error,warning", "--display-info", _deb])
        self.assertEqual(code, 0, output)
        self.assertNotRegex(output, r"(?m)^[EW]: ", output)

    def test_dependencies_resolve(self):
        code, output = run(["apt-get", "install", "--simulate", "--no-install-recommends", _deb])
        self.assertEqual(code, 0, output)


def _optimisations(tree):
    """The -O flags each of the program's own targets is compiled with, in order."""
    found = {}
    for target in ("formsyntax", "components", "unit1", "halfbottle"):
        flags = glob.glob(os.path.join(tree, "obj-*", "CMakeFiles", target + ".dir", "flags.make"))
        if len(flags) != 1:
            raise AssertionError(f"expected one build folder with {target}, got {flags}")
        with open(flags[0]) as make:
            line = next(line for line in make if line.startswith("CXX_FLAGS"))
        found[target] = re.findall(r"(?<!\S)-O\S*", line)
    return found


class BuildOptions(unittest.TestCase):
    """The optimisation a packager asks for through DEB_BUILD_OPTIONS."""

    def test_noopt_leaves_the_program_unoptimised(self):
        tree = os.path.join(_tmp, "halfbottle")
        for target, flags in _optimisations(tree).items():
            self.assertEqual(flags[-1:], ["-Os"], f"{target} in the normal build: {flags}")

        noopt = os.path.join(_tmp, "noopt")
        _copy_source(noopt)
        env = dict(os.environ, DEB_BUILD_OPTIONS="noopt")
        code, output = run(["debian/rules", "override_dh_auto_configure"], cwd=noopt, env=env)
        self.assertEqual(code, 0, output[-4000:])
        for target, flags in _optimisations(noopt).items():
            self.assertEqual(flags, ["-O0"], f"{target} under noopt")


class Autopkgtests(unittest.TestCase):
    """Each test in debian/tests/control, run as autopkgtest runs it but on
    the package's files unpacked into a folder of their own."""

    def test_each(self):
        tree = os.path.join(_tmp, "halfbottle")
        with open(os.path.join(tree, "debian", "tests", "control"), encoding="utf-8") as control:
            stanzas = re.split(r"\n\s*\n", control.read().strip())
        names = [name for stanza in stanzas
                 for name in email.parser.HeaderParser().parsestr(stanza)["Tests"].split()]
        self.assertTrue(names)
        root = os.path.join(_tmp, "autopkgtest-root")
        code, output = run(["dpkg-deb", "--extract", _deb, root])
        self.assertEqual(code, 0, output)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "WAYLAND", "XDG_", "DISPLAY"))}
        env["PATH"] = os.path.join(root, "usr", "bin") + os.pathsep + env.get("PATH", "")
        for name in names:
            with self.subTest(name):
                scratch = tempfile.mkdtemp(dir=_tmp, prefix=name + "-")
                test = os.path.join(tree, "debian", "tests", name)
                done = subprocess.run([test], cwd=tree, env=dict(env, AUTOPKGTEST_TMP=scratch),
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      timeout=60)
                report = f"stdout:\n{done.stdout}\nstderr:\n{done.stderr}"
                self.assertEqual(done.returncode, 0, report)
                # autopkgtest fails a test that writes to stderr unless it allows it.
                self.assertEqual(done.stderr, "", report)


class PackagedProgram(AppCase):

    start_each_test = False

    def test_starts_from_its_installed_path_and_closes(self):
        root = os.path.join(_tmp, "root")
        code, output = run(["dpkg-deb", "--extract", _deb, root])
        self.assertEqual(code, 0, output)
        entry = desktop_entry(os.path.join(root, "usr", DESKTOP))
        self.assertEqual(entry["Exec"], "/usr/bin/halfbottle")
        self.assertTrue(os.path.isfile(os.path.join(root, "usr", ICONS[48])))
        with mock.patch.object(session, "PROGRAM", os.path.join(root, entry["Exec"].lstrip("/"))):
            app = self.start()
        self.assertEqual(self.s.window_name(app.wid), TITLE)
        # Docks tell the entry's windows by this.
        window = self.s.x.create_resource_object("window", app.wid)
        self.assertEqual(window.get_wm_class()[1], entry["StartupWMClass"])
        self.assertStart()
        app.click(EXIT_RECT)
        self.assertEqual(app.wait_exit(), 0, app.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)

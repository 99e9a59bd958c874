"""`cmake --install` into a private prefix: every file where the desktop
looks for it, and each one valid for the tools that read it."""

import os
import shutil
import tempfile
import unittest

from install_layout import (APP_ID, DESKTOP, FILES, ICONS, METAINFO, PROGRAM, SOURCE,
                            desktop_entry, read_image, run)

BUILD = os.path.dirname(os.environ["HALFBOTTLE"])


def opaque(pixel):
    return pixel if pixel[3] else (0, 0, 0, 0)


class Installed(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="halfbottle-install-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        # A prefix other than the configured one, with a blank: the entry
        # must follow it and still name one program.
        cls.prefix = os.path.join(cls.tmp, "root dir", "usr")
        code, output = run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        if code:
            raise AssertionError(f"cmake --install failed:\n{output}")

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_every_file_in_its_place(self):
        found = {os.path.relpath(os.path.join(folder, name), self.prefix)
                 for folder, _, names in os.walk(self.prefix) for name in names}
        self.assertEqual(found, FILES)
        self.assertTrue(os.access(self.path(PROGRAM), os.X_OK))

    def test_validators_accept_the_files(self):
        cases = {
            "desktop entry": ["desktop-file-validate", self.path(DESKTOP)],
            "metainfo": ["appstreamcli", "validate", "--no-net", self.path(METAINFO)],
            # Also finds the desktop entry the metainfo launches.
            "installed tree": ["appstreamcli", "validate-tree", "--no-net",
                               os.path.dirname(self.prefix)],
        }
        for name, argv in cases.items():
            with self.subTest(name):
                code, output = run(argv)
                self.assertEqual(code, 0, output)
                if name == "desktop entry":
                    self.assertEqual(output, "", "hints or warnings")

    def test_entry_starts_the_installed_program_with_its_icon(self):
        entry = desktop_entry(self.path(DESKTOP))
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Проверь себя!")
        self.assertRegex(entry["Comment"], "[а-яА-Я]")
        self.assertEqual(entry["Exec"], f'"{self.path(PROGRAM)}"')
        self.assertEqual(entry["Terminal"], "false")
        self.assertIn("Education", entry["Categories"].split(";"))
        self.assertEqual(entry["Icon"], "halfbottle")
        with open(self.path(METAINFO), encoding="utf-8") as metainfo:
            text = metainfo.read()
        self.assertIn(f"<id>{APP_ID}</id>", text)
        self.assertIn('<launchable type="desktop-id">halfbottle.desktop</launchable>', text)

    def test_icons_at_their_sizes_and_the_32_is_the_original_artwork(self):
        for size, relative in ICONS.items():
            with self.subTest(size=size):
                kind, width, height, rows = read_image(self.path(relative))
                self.assertEqual((kind, width, height), ("PNG", size, size))
                self.assertTrue(any(p[3] == 255 for row in rows for p in row), "empty icon")
        _, _, _, rows = read_image(self.path(ICONS[32]))
        kind, _, _, artwork = read_image(os.path.join(SOURCE, "resources", "halfbottle.xpm"))
        self.assertEqual(kind, "XPM")
        self.assertEqual([[opaque(p) for p in row] for row in rows],
                         [[opaque(p) for p in row] for row in artwork])

if __name__ == "__main__":
    unittest.main(verbosity=2)

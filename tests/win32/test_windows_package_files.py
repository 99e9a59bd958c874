"""What the Windows packages hold, read back without running Windows: the
resources in the packaged .exe (as wrestool lists and extracts them), the
installer's tables (msiinfo) and the portable zip."""

import math
import os
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import msi_rules

EXE = os.environ["HALFBOTTLE_PACKAGED_EXE"]
MSI = os.environ["HALFBOTTLE_MSI"]
ZIP = os.environ["HALFBOTTLE_ZIP"]
ARCH = os.environ["HALFBOTTLE_ARCH"]
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TITLE = "Проверь себя!"
# Never to change: a later version replaces an installed one only under the same code.
UPGRADE_CODES = {"x86": "{3F2A8D17-5C4E-4A9B-8B6D-1E7C0A9F3D32}", "x64": "{6C1B5E5A-7F3D-4B8E-9E8C-2D4A1F0B7C64}"}
OTHER_ARCH = {"x86": "x64", "x64": "x86"}[ARCH]
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


def run(argv):
    return subprocess.run(argv, check=True, capture_output=True).stdout


def resource(kind):
    return run(["wrestool", "--extract", "--raw", f"--type={kind}", EXE])


def icon_images(ico):
    """(width, height, bits, is PNG) of each image in an .ico file."""
    _, kind, count = struct.unpack_from("<HHH", ico)
    assert kind == 1, "not an icon"
    images = []
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
        images.append((width or 256, height or 256, bits, ico[offset:offset + 8] == b"\x89PNG\r\n\x1a\n"))
    return images


def version_strings(data):
    """The fixed file and product versions, and the string table of a VS_VERSIONINFO resource."""

    def node(offset):
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        end = offset + 6
        while data[end:end + 2] != b"\0\0":
            end += 2
        key = data[offset + 6:end].decode("utf-16-le")
        value = (end + 2 + 3) & ~3
        children = value + (value_length * (2 if kind == 1 else 1))
        return key, kind, data[value:children], (children + 3) & ~3, offset + length

    key, _, fixed, child, end = node(0)
    assert key == "VS_VERSION_INFO", key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD
    versions = {"file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
                "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)}
    strings, translations = {}, []
    while child < end:
        key, _, _, inner, child_end = node(child)
        while inner < child_end:
            table, _, value, entry, table_end = node(inner)
            if key == "StringFileInfo":
                while entry < table_end:
                    name, _, text, _, entry_end = node(entry)
                    strings[(table, name)] = text.decode("utf-16-le").rstrip("\0")
                    entry = (entry_end + 3) & ~3
            elif key == "VarFileInfo" and table == "Translation":
                translations += list(struct.iter_unpack("<HH", value))
            inner = (table_end + 3) & ~3
        child = (child_end + 3) & ~3
    return versions, strings, translations


def msi_table(table, package=MSI):
    lines = run(["msiinfo", "export", package, table]).decode("utf-8").split("\r\n")
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[3:] if line]


def msi_tables(package=MSI):
    return {name: msi_table(name, package) for name in run(["msiinfo", "tables", package]).decode().split()
            if not name.startswith("_")}


class Resources(unittest.TestCase):

    def test_resources_listed(self):
        listing = run(["wrestool", "--list", EXE]).decode()
        for kind in ("--type=14 --name='MAINICON'", "--type=16 --name=1", "--type=24 --name=1",
                     "--type=10 --name='UNIT1_FORM'"):
            with self.subTest(kind):
                self.assertIn(kind, listing)

    def test_form_description_as_written(self):
        # The program reads its window from it: the very file, not a copy of some other build's.
        with open(os.path.join(SOURCE, "resources", "Unit1.form"), "rb") as form:
            self.assertEqual(run(["wrestool", "--extract", "--raw", "--type=10", "--name=UNIT1_FORM", EXE]),
                             form.read())

    def test_icon_at_every_size_with_alpha_and_the_large_one_compressed(self):
        ico = run(["wrestool", "--extract", "--type=14", "--name=MAINICON", EXE])
        images = icon_images(ico)
        self.assertEqual([(w, h) for w, h, _, _ in images], [(16, 16), (24, 24), (32, 32), (48, 48), (256, 256)])
        for width, _, bits, png in images:
            with self.subTest(size=width):
                self.assertEqual(bits, 32)
                self.assertEqual(png, width == 256)

    def test_version_information(self):
        versions, strings, translations = version_strings(resource(16))
        self.assertEqual(versions, {"file": (1, 0, 0, 0), "product": (1, 0, 0, 0)})
        self.assertEqual(translations, [(0x0419, 1200)])
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as licence:
            copyright = next(line.strip() for line in licence if line.startswith("Copyright"))
        expected = {
            "FileDescription": TITLE, "ProductName": TITLE, "FileVersion": "1.0", "ProductVersion": "1.0",
            "OriginalFilename": "halfbottle.exe", "InternalName": "halfbottle",
            "LegalCopyright": copyright, "CompanyName": copyright.split(" ", 3)[3],
        }
        self.assertEqual({name: text for (table, name), text in strings.items() if table == "041904B0"}, expected)

    def test_manifest(self):
        root = ElementTree.fromstring(resource(24))
        ns = {"asm": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "compat": "urn:schemas-microsoft-com:compatibility.v1",
              "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
              "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
              "ws2019": "http://schemas.microsoft.com/SMI/2019/WindowsSettings"}
        controls = root.findall("asm:dependency/asm:dependentAssembly/asm:assemblyIdentity", ns)
        self.assertEqual([(c.get("name"), c.get("version")) for c in controls],
                         [("Microsoft.Windows.Common-Controls", "6.0.0.0")])
        settings = root.find("v3:application/v3:windowsSettings", ns)
        self.assertEqual(settings.find("ws2016:dpiAwareness", ns).text.split(",")[0].strip(), "PerMonitorV2")
        self.assertEqual(settings.find("ws2005:dpiAware", ns).text, "true/pm")
        self.assertIsNone(settings.find("ws2019:activeCodePage", ns), "the program is Unicode throughout")
        self.assertEqual({os.get("Id") for os in root.findall("compat:compatibility/compat:application/"
                                                               "compat:supportedOS", ns)}, SUPPORTED_OS)
        level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        self.assertEqual(level.get("level"), "asInvoker")


class Installer(unittest.TestCase):

    def test_summary_names_the_width(self):
        summary = run(["msiinfo", "suminfo", MSI]).decode("utf-8")
        self.assertIn(f"Template: {dict(x86='Intel', x64='x64')[ARCH]};", summary)

    def test_properties_with_their_texts(self):
        properties = {row["Property"]: row["Value"] for row in msi_table("Property")}
        size = os.path.getsize(EXE)
        self.assertLessEqual({
            "ProductName": TITLE, "ProductVersion": "1.0", "Manufacturer": "The halfbottle authors",
            "UpgradeCode": UPGRADE_CODES[ARCH], "ALLUSERS": "1", "ARPNOMODIFY": "1",
            "ARPPRODUCTICON": "halfbottle.ico", "ARPSIZE": str(math.ceil(size / 1024)),
        }.items(), properties.items())

    def test_shortcut_to_the_program_with_the_icon(self):
        shortcuts = msi_table("Shortcut")
        self.assertEqual([(s["Directory_"], s["Name"], s["Target"], s["Icon_"]) for s in shortcuts],
                         [("ProgramMenuFolder", TITLE, "[INSTALLDIR]halfbottle.exe", "halfbottle.ico")])
        self.assertRegex(shortcuts[0]["Description"], "[а-я]")

    def test_the_program_file_carries_the_version_and_language_of_its_resource(self):
        # An unversioned file would be replaced by date, and checked by its hash.
        versions, _, translations = version_strings(resource(16))
        files = msi_table("File")
        self.assertEqual([(f["FileName"], f["Version"], f["Language"]) for f in files],
                         [("halfbottle.exe", ".".join(map(str, versions["file"])), str(translations[0][0]))])
        self.assertEqual(msi_table("MsiFileHash"), [])

    def test_upgrades_replace_either_width_of_this_or_an_older_version(self):
        own, other = UPGRADE_CODES[ARCH], UPGRADE_CODES[OTHER_ARCH]
        # (code, minimum, maximum, attributes): 256 and 512 include the minimum and the
        # maximum, 2 only detects, 1 carries the installed features over.
        self.assertEqual(sorted((u["UpgradeCode"], u["VersionMin"], u["VersionMax"], int(u["Attributes"]))
                                for u in msi_table("Upgrade")), sorted([
            (own, "", "1.0", 1 | 512), (own, "1.0", "", 2),
            (other, "0.0.0", "1.0", 256 | 512), (other, "1.0", "", 2),
        ]))
        refusals = {row["Condition"]: row["Description"] for row in msi_table("LaunchCondition")}
        self.assertEqual(set(refusals), {"NOT WIX_DOWNGRADE_DETECTED", "NOT OTHER_WIDTH_NEWER_FOUND"})
        for text in refusals.values():
            self.assertRegex(text, "более новая версия")


class ValidationRules(unittest.TestCase):
    """The package against the installer's validation rules that apply to it,
    and each rule against the fault it is there to find."""

    @classmethod
    def setUpClass(cls):
        cls.tables = msi_tables()

    def test_the_package_keeps_the_rules(self):
        # Replacing the very version it is, for a rebuilt package, is the one warning, by design.
        self.assertEqual(msi_rules.problems(self.tables),
                         ["ICE61 (a warning): upgrade WIX_UPGRADE_DETECTED removes this very version too"])

    def test_each_rule_finds_its_fault(self):
        def shortcut(**changes):
            return ("Shortcut", lambda row: row.update(changes))

        def component(name, **changes):
            return ("Component", lambda row: row["Component"] == name and row.update(changes))

        def registry(**changes):
            return ("Registry", lambda row: row.update(changes))

        program = next(row["Component_"] for row in self.tables["File"])
        faults = [
            # The shortcut kept by the program's file, as a shortcut beside its target would be.
            ("ICE43", [shortcut(Component_=program)]),
            ("ICE57", [shortcut(Component_=program)]),
            ("ICE38", [component("StartMenuShortcut", Attributes="0", KeyPath="")]),
            ("ICE38", [registry(Root="2")]),
            ("ICE43", [registry(Root="2")]),
            ("ICE69", [shortcut(Target="[#halfbottle.exe]")]),
            ("ICE91", [shortcut(Directory_="PersonalFolder")]),
            ("ICE90", [shortcut(Directory_="MENUFOLDER")]),
            ("ICE64", [shortcut(Directory_="MenuSubfolder")]),
            ("ICE60", [("File", lambda row: row.update(Language=""))]),
            ("MsiFileHash", [("MsiFileHash", None)]),
            ("ICE61", [("Property", lambda row: row["Property"] == "SecureCustomProperties" and
                        row.update(Value="WIX_UPGRADE_DETECTED"))]),
        ]
        if ARCH == "x64":
            faults.append(("ICE80", [component(program, Attributes="0")]))
        for rule, changes in faults:
            with self.subTest(rule=rule, changes=changes):
                tables = {name: [dict(row) for row in rows] for name, rows in self.tables.items()}
                tables["Directory"] += [
                    {"Directory": "MENUFOLDER", "Directory_Parent": "ProgramMenuFolder", "DefaultDir": "Menu"},
                    {"Directory": "MenuSubfolder", "Directory_Parent": "ProgramMenuFolder", "DefaultDir": "Sub"}]
                for table, change in changes:
                    if change is None:
                        tables[table] = [{"File_": "halfbottle.exe"}]
                    for row in tables[table] if change else []:
                        change(row)
                found = [problem for problem in msi_rules.problems(tables) if not problem.startswith("ICE61 (a")]
                self.assertTrue(any(problem.startswith(rule + ":") for problem in found), found)


class PortableZip(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ZIP) as archive:
            cls.files = {name: archive.read(name) for name in archive.namelist()}

    def test_the_lone_program_its_licence_and_read_me(self):
        self.assertEqual(set(self.files), {"halfbottle.exe", "LICENSE.txt", "README-Windows.txt"})
        with open(EXE, "rb") as program:
            self.assertEqual(self.files["halfbottle.exe"], program.read())
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as licence:
            self.assertEqual(self.files["LICENSE.txt"], licence.read().replace(b"\n", b"\r\n"))

    def test_read_me_for_notepad_in_both_languages(self):
        data = self.files["README-Windows.txt"]
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line not ended by CRLF")
        text = data.decode("utf-8-sig")
        for needle in ("halfbottle.exe", "Как запустить", "To run it", f"halfbottle-1.0-{ARCH}.msi", "LICENSE.txt"):
            with self.subTest(needle):
                self.assertIn(needle, text)
        self.assertNotIn("@", text, "a variable left unreplaced")


if __name__ == "__main__":
    unittest.main()

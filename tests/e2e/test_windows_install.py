"""The Windows installer under Wine, as a user or an administrator meets it:
`msiexec /i … /qn` puts the program into the Program Files folder of its
width with a Start-menu shortcut and an Installed-apps entry, the shortcut
starts it, a later version replaces it, the other width's package replaces
it too (one program per machine), and `msiexec /x … /qn` leaves no file,
shortcut or registry key behind. Each test has a Wine prefix of its own."""

import math
import os
import re
import struct
import subprocess
import unittest

import base
import layout
import session as e2e
import wine

MSI = os.environ["HALFBOTTLE_MSI"]
UPGRADE_MSI = os.environ["HALFBOTTLE_UPGRADE_MSI"]
# The other width's packages, of this and a later version.
OTHER_MSI = os.environ["HALFBOTTLE_OTHER_MSI"]
OTHER_UPGRADE_MSI = os.environ["HALFBOTTLE_OTHER_UPGRADE_MSI"]
PACKAGED_EXE = os.environ["HALFBOTTLE_PACKAGED_EXE"]
ARCH = os.environ["HALFBOTTLE_ARCH"]
OTHER_ARCH = {"x86": "x64", "x64": "x86"}[ARCH]

TITLE = "Проверь себя!"
PUBLISHER = "The halfbottle authors"
PROGRAM_FILES = {"x86": "Program Files (x86)", "x64": "Program Files"}
INSTALLED_BY_ARCH = {arch: os.path.join("drive_c", folder, "halfbottle", "halfbottle.exe")
                     for arch, folder in PROGRAM_FILES.items()}
INSTALLED = INSTALLED_BY_ARCH[ARCH]
# msiexec's statuses, of which the exit status keeps the low byte.
FATAL_ERROR = 1603 & 0xFF
UNKNOWN_PRODUCT = 1605 & 0xFF
# Per machine, as the package asks; Wine's installer puts it in the installing user's menu.
START_MENUS = ("drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs",
               "drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
# In the registry's view of the package's width: a 32-bit one's under Wow6432Node.
UNINSTALL = re.compile(r"HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Microsoft\\Windows\\CurrentVersion"
                       r"\\Uninstall\\[^\\]+", re.IGNORECASE)
# The folder and the keys the Windows Installer keeps its records in, which
# any Windows has once something was installed; Wine's new prefix makes them
# on first use. Empty keys there may stay.
INSTALLER_OWN = {"drive_c/windows/Installer"}
INSTALLER_OWN_KEYS = (r"HKEY_LOCAL_MACHINE\Software\Classes\Installer",
                      r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer")


def msi_property(package, name):
    rows = subprocess.run(["msiinfo", "export", package, "Property"], check=True,
                          capture_output=True).stdout.decode("utf-8").split("\r\n")
    return dict(row.split("\t", 1) for row in rows[3:] if row)[name]


def packed(guid):
    """A GUID as the Windows Installer writes it into key names."""
    hex_digits = guid.strip("{}").replace("-", "")
    swapped = "".join(hex_digits[i + 1] + hex_digits[i] for i in range(16, 32, 2))
    return hex_digits[7::-1] + hex_digits[11:7:-1] + hex_digits[15:11:-1] + swapped


def read_link(path):
    """The target, working folder and icon of a shell link (.lnk) file."""
    with open(path, "rb") as link:
        data = link.read()
    size, = struct.unpack_from("<I", data)
    flags, = struct.unpack_from("<I", data, 20)
    icon_index, = struct.unpack_from("<i", data, 56)
    assert size == 0x4C, "not a shell link"
    offset = size
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo
        info_size, header_size, _, _, base_offset = struct.unpack_from("<5I", data, offset)
        if header_size >= 0x24:
            start = offset + struct.unpack_from("<I", data, offset + 28)[0]
            end = start
            while data[end:end + 2] != b"\0\0":
                end += 2
            target = data[start:end].decode("utf-16-le")
        else:
            start = offset + base_offset
            target = data[start:data.index(b"\0", start)].decode("ascii")
        offset += info_size
    strings = {}
    unicode = flags & 0x80
    for flag, name in ((0x4, "name"), (0x8, "relative"), (0x10, "working"), (0x20, "arguments"), (0x40, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if unicode else 1
            raw = data[offset + 2:offset + 2 + count * width]
            # Wine counts the terminating null in, as Windows does not.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            offset += 2 + count * width
    return {"target": target, "icon_index": icon_index, **strings}


def unescape(text):
    """A name or value as Wine's registry files write it: backslash escapes, \\x for other characters."""
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) > 1
                  else {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(m.group(1), m.group(1)), text)


def read_wine_registry(path, hive):
    """A hive file of Wine's as {key: {value name: data as written}}."""
    keys, key = {}, None
    with open(path, encoding="ascii", errors="replace") as text:
        for line in text:
            line = line.rstrip("\n")
            found = re.fullmatch(r"\[(.*)\] \d+", line)
            if found:
                key = hive + "\\" + unescape(found.group(1))
                keys[key] = {}
            elif key is not None and line[:1] in ('"', "@"):
                name, _, data = line.partition("=")
                keys[key][unescape(name)] = unescape(data)
    return keys


class Installer(unittest.TestCase):

    def setUp(self):
        self.session = wine.WineSession(prefix="halfbottle-msi-")
        self.addCleanup(self.session.stop)
        self.session.start()
        # Wine's own mirror of the Start menu among the Linux desktop's menus is
        # not Windows', and would outlive the prefix.
        self.session.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        self.prefix = self.session.prefix

    def wine(self, *argv, timeout=120):
        """Runs a Windows program to its end; its status. Its output goes to a
        log, not a pipe, which the services it starts would hold open."""
        with open(os.path.join(self.session.tmp, "wine-run.log"), "ab") as log:
            return subprocess.run(["wine", *argv], env=self.session.env, stdout=log, stderr=log,
                                  timeout=timeout).returncode

    def inspect(self, *args, check=True):
        """The inspector's records, as the session's inspect() gives them, read
        from a file: the services Wine starts after its server was restarted
        would hold a pipe open past the inspector's end."""
        answer = os.path.join(self.session.tmp, "inspect.json")
        with open(answer, "w+") as out:
            status = subprocess.run(["wine", wine.INSPECTOR, *map(str, args)], env=self.session.env, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=60).returncode
            out.seek(0)
            text = out.read()
        if status != 0 and check:
            raise AssertionError(f"win32reader {' '.join(map(str, args))}: status {status}: {text.strip()}")
        return wine.parse_lines(text)

    def read(self, what="dump"):
        return wine.Inspection(self.inspect("--wait", 10000, "--title", TITLE, what))

    def msiexec(self, *argv):
        return self.wine("msiexec", *(("Z:" + a.replace("/", "\\")) if a.startswith("/") and
                                      os.path.exists(a) else a for a in argv))

    def files(self):
        found = set()
        for top in (self.prefix, self.session.home):
            for folder, dirs, names in os.walk(top):
                for name in dirs + names:
                    found.add(os.path.relpath(os.path.join(folder, name), top))
        return found

    def registry(self):
        """Every key and value of the machine's and the user's hives. Wine's
        server writes them out when it ends; Wine starts another on the next call."""
        wine.stop_prefix(self.session.env)
        # Again one server for the rest of the test, which the services it
        # starts are children of (rather than of a command whose output is read).
        self.session.spawn(["wineserver", "-f", "-p"], log="wineserver.log")
        keys = {}
        for name, hive in (("system.reg", "HKEY_LOCAL_MACHINE"), ("user.reg", "HKEY_CURRENT_USER")):
            keys.update(read_wine_registry(os.path.join(self.prefix, name), hive))
        return keys

    def uninstall_entries(self):
        """Installed apps' entries of the product's name, by key."""
        return {key: values for key, values in self.registry().items()
                if UNINSTALL.fullmatch(key) and values.get('"DisplayName"') == f'"{TITLE}"'}

    def shortcuts(self):
        import glob
        return [path for menu in START_MENUS for path in glob.glob(os.path.join(self.prefix, menu, TITLE + ".lnk"))]

    def unix_path(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        self.assertEqual(drive.upper(), "C", windows_path)
        path = os.path.join(self.prefix, "drive_c")
        for part in rest.split("\\"):
            names = {name.lower(): name for name in os.listdir(path)}
            path = os.path.join(path, names.get(part.lower(), part))
        return path

    def clean_state(self):
        """What a user's machine holds before the program is installed."""
        os.makedirs(os.path.join(self.prefix, "drive_c", "windows", "Installer"), exist_ok=True)
        return self.files(), self.registry()

    def assertLeftAsBefore(self, before, codes):
        files, keys = before
        left = self.files() - files - INSTALLER_OWN
        self.assertEqual(sorted(left), [], "files left behind")
        now = self.registry()
        added = {key for key in set(now) - set(keys) if not (key.startswith(INSTALLER_OWN_KEYS) and not now[key])}
        # Wine's own records of the display, its devices and its settings change as it runs.
        added = {key for key in added if not key.startswith(("HKEY_LOCAL_MACHINE\\System",
                                                             "HKEY_LOCAL_MACHINE\\Hardware"))
                 and "\\Software\\Wine\\" not in key + "\\"}
        self.assertEqual(sorted(added), [], "registry keys left behind")
        marks = [TITLE.lower(), "halfbottle"] + [c.strip("{}").lower() for c in codes] + \
            [packed(c).lower() for c in codes]
        mentions = [(key, name, data) for key, values in now.items() for name, data in
                    [("", "")] + list(values.items())
                    if any(mark in f"{key}\n{name}\n{data}".lower() for mark in marks)]
        self.assertEqual(mentions, [], "the registry still names the program")

    def assertStartsFromShortcut(self, link):
        """Opens the shortcut as Explorer does; the installed program's window,
        read by its process's image name, with close() to close it and see it go."""
        self.session.spawn(["wine", "start", "/unix", link], log="start.log")
        reading = wine.Inspection(self.inspect("--wait", 15000, "--exe", "halfbottle.exe", "window"))
        self.assertEqual(reading.window["text"], TITLE)

        def close():
            # Unanswered when the window is gone before the message returns.
            self.inspect("send", "close", reading.window["hwnd"], check=False)
            self.wait_program_gone()
        reading.close = close
        return reading

    def wait_program_gone(self):
        def gone():
            try:
                self.inspect("--exe", "halfbottle.exe", "window")
            except AssertionError:
                return True
            return False
        base.wait_for(gone, 10, what="the program to end")

    def test_install_puts_the_program_in_the_menu_and_installed_apps_and_uninstall_takes_all_away(self):
        before = self.clean_state()
        product = msi_property(MSI, "ProductCode")
        upgrade = msi_property(MSI, "UpgradeCode")
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), 0)

        program = os.path.join(self.prefix, INSTALLED)
        with open(program, "rb") as installed, open(PACKAGED_EXE, "rb") as built:
            self.assertEqual(installed.read(), built.read())

        links = self.shortcuts()
        self.assertEqual(len(links), 1, f"shortcuts named {TITLE!r}: {links}")
        link = read_link(links[0])
        self.assertEqual(self.unix_path(link["target"]), program)
        self.assertEqual(os.path.normpath(self.unix_path(link["working"])), os.path.dirname(program))
        with open(self.unix_path(link["icon"]), "rb") as icon, \
                open(os.path.join(os.path.dirname(MSI), "windows", "halfbottle.ico"), "rb") as built_icon:
            self.assertEqual(icon.read(), built_icon.read(), "the shortcut's icon")
        self.assertEqual(link["icon_index"], 0)

        entries = self.uninstall_entries()
        self.assertEqual([key.rsplit("\\", 1)[1] for key in entries], [product])
        entry = next(iter(entries.values()))
        self.assertEqual(entry['"Publisher"'], f'"{PUBLISHER}"')
        self.assertEqual(entry['"DisplayVersion"'], '"1.0"')
        self.assertEqual(entry['"NoModify"'], "dword:00000001")
        # ARPSIZE, in KiB; Windows reckons EstimatedSize itself, which Wine leaves 0.
        self.assertEqual(entry['"Size"'], f'"{math.ceil(os.path.getsize(PACKAGED_EXE) / 1024)}"')
        # Installed apps shows an installed package's icon from the product's advertised data.
        advertised = self.registry()[rf"HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products\{packed(product)}"]
        self.assertEqual(advertised['"ProductName"'], f'"{TITLE}"')
        icon = re.fullmatch(r'"(.*)"', advertised['"ProductIcon"']).group(1)
        self.assertEqual(self.unix_path(icon), self.unix_path(link["icon"]))

        self.assertStartsFromShortcut(links[0]).close()

        self.assertEqual(self.msiexec("/x", MSI, "/qn"), 0)
        self.assertEqual(self.shortcuts(), [])
        self.assertLeftAsBefore(before, [product, upgrade])

    def test_a_later_version_replaces_this_one_and_not_the_other_way(self):
        before = self.clean_state()
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), 0)
        self.assertEqual(self.msiexec("/i", UPGRADE_MSI, "/qn"), 0)
        entries = self.uninstall_entries()
        self.assertEqual([values['"DisplayVersion"'] for values in entries.values()], ['"99.0"'])
        self.assertEqual([key.rsplit("\\", 1)[1] for key in entries], [msi_property(UPGRADE_MSI, "ProductCode")])
        self.assertEqual(len(self.shortcuts()), 1)
        self.assertTrue(os.path.exists(os.path.join(self.prefix, INSTALLED)))

        self.assertEqual(self.msiexec("/i", MSI, "/qn"), FATAL_ERROR, "an older version installed over a newer one")
        self.assertEqual(len(self.uninstall_entries()), 1)

        self.assertEqual(self.msiexec("/x", UPGRADE_MSI, "/qn"), 0)
        self.assertLeftAsBefore(before, [msi_property(MSI, "ProductCode"), msi_property(UPGRADE_MSI, "ProductCode"),
                                         msi_property(MSI, "UpgradeCode")])

    def test_either_width_replaces_the_other_so_that_a_machine_holds_one_program(self):
        before = self.clean_state()
        codes = [msi_property(package, "ProductCode") for package in (MSI, OTHER_MSI, OTHER_UPGRADE_MSI)]
        codes += [msi_property(package, "UpgradeCode") for package in (MSI, OTHER_MSI)]

        def installed(arch):
            return os.path.exists(os.path.join(self.prefix, INSTALLED_BY_ARCH[arch]))

        def assertHolds(package, arch):
            """One entry in Installed apps, the package's; one shortcut, to its width's program."""
            entries = self.uninstall_entries()
            self.assertEqual([key.rsplit("\\", 1)[1] for key in entries], [msi_property(package, "ProductCode")])
            links = self.shortcuts()
            self.assertEqual(len(links), 1, f"shortcuts named {TITLE!r}: {links}")
            self.assertEqual(self.unix_path(read_link(links[0])["target"]),
                             os.path.join(self.prefix, INSTALLED_BY_ARCH[arch]))
            self.assertEqual((installed(ARCH), installed(OTHER_ARCH)), (arch == ARCH, arch == OTHER_ARCH))
            return links[0]

        # Either width's package of the same version replaces the other's.
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), 0)
        self.assertEqual(self.msiexec("/i", OTHER_MSI, "/qn"), 0)
        assertHolds(OTHER_MSI, OTHER_ARCH)
        # The replaced one is no longer there to remove, and removing it leaves the other be. (By its
        # code: given the package, Windows answers the same, but Wine's msiexec runs the package as a
        # first installation told to remove, and that removes the other width as it would replace it.)
        self.assertEqual(self.msiexec("/x", msi_property(MSI, "ProductCode"), "/qn"), UNKNOWN_PRODUCT)
        self.assertStartsFromShortcut(assertHolds(OTHER_MSI, OTHER_ARCH)).close()
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), 0)
        assertHolds(MSI, ARCH)

        # A later version of the other width replaces this one, and is not replaced by it.
        self.assertEqual(self.msiexec("/i", OTHER_UPGRADE_MSI, "/qn"), 0)
        assertHolds(OTHER_UPGRADE_MSI, OTHER_ARCH)
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), FATAL_ERROR, "an older version installed over a newer one")
        self.assertStartsFromShortcut(assertHolds(OTHER_UPGRADE_MSI, OTHER_ARCH)).close()

        self.assertEqual(self.msiexec("/x", OTHER_UPGRADE_MSI, "/qn"), 0)
        self.assertEqual(self.shortcuts(), [])
        self.assertLeftAsBefore(before, codes)

    def test_the_installed_program_runs_a_whole_test_from_its_shortcut(self):
        self.assertEqual(self.msiexec("/i", MSI, "/qn"), 0)
        link, = self.shortcuts()
        self.assertStartsFromShortcut(link)
        start = self.read()

        def item(reading, row, rating):
            return next(c for c in reading.controls if tuple(c["placed"]) == e2e.item_rect(row, rating))

        panel = next(c["hwnd"] for c in start.controls if c["placed"][:2] == list(layout.bounds("Panel1")[:2]))

        def panel_text():
            return self.read("window").by_handle(panel)["text"]

        # The typical run: 2, 4, 3 and 5, a realist's 14.
        for row, rating in enumerate((2, 4, 3, 5), start=1):
            hwnd = item(start, row, rating)["hwnd"]
            base.wait_for(lambda: self.read("window").by_handle(hwnd)["enabled"], 10, what=f"row {row} unlocked")
            x, y, width, height = item(start, row, rating)["rect"]
            self.session.click_at(x + 6, y + height // 2)
        boxes = self.read("box").boxes
        self.assertEqual([(b["title"], b["text"]) for b in boxes], [(e2e.BOX_TITLE, e2e.BOX_TEXT)])
        self.assertEqual(panel_text(), "Вы реалист")
        self.inspect("send", "click", boxes[0]["buttons"][0]["hwnd"])
        base.wait_for(lambda: panel_text() == "14", 10, what="the total on the panel")
        self.session.screenshot(f"windows_installed_{ARCH}", tuple(start.window["rect"]))
        # The exit button ends the program.
        x, y, width, height = start.control("&Выход")["rect"]
        self.session.click_at(x + width // 2, y + height // 2)
        self.wait_program_gone()


if __name__ == "__main__":
    unittest.main(verbosity=2)

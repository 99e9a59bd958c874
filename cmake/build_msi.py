#!/usr/bin/python3
"""Builds a Windows Installer package with wixl, and puts back what Debian's
wixl (0.101) loses.

    build_msi.py --arch x86|x64 --stage DIR --output OUT.msi [-D NAME=VALUE]... IN.wxs

wixl runs in DIR, where it finds the files the description names. It is given
Arch, and Size: the installed program's size in KiB, which Installed apps shows.

That wixl writes the package's tables in no code page at all, so every text
outside ASCII (the product's name, the shortcut's) is stored empty; later
versions take the database's code page from the Product's Codepage. So the
texts it knows to be lost are written again with msibuild once the database
has that code page, and read back. A text outside ASCII anywhere else fails the
build, naming the place in the description.

It also leaves a versioned file's version and language empty, so that the
installer would take the file for unversioned and judge a replacement by its
date: they are read from the file's version resource (wrestool). And it drops
an upgrade's inclusive maximum (MajorUpgrade's AllowSameVersionUpgrades,
UpgradeVersion's IncludeMaximum): the Upgrade table's attributes are written
again from the description.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import xml.parsers.expat

WIX = "{http://schemas.microsoft.com/wix/2006/wi}"


def element_lines(path):
    """(tag, Id) -> (line, column) of each element in the description."""
    places = {}
    parser = xml.parsers.expat.ParserCreate()

    def start(name, attributes):
        places.setdefault((name, attributes.get("Id")), (parser.CurrentLineNumber, parser.CurrentColumnNumber + 1))

    parser.StartElementHandler = start
    with open(path, "rb") as description:
        parser.ParseFile(description)
    return places


def texts_to_restore(root):
    """(table, column, key column, key, text, element) for each text outside ASCII."""
    found = []
    for element in root.iter():
        tag = element.tag.removeprefix(WIX)
        for attribute, text in element.attrib.items():
            if text.isascii():
                continue
            if tag == "Product" and attribute in ("Name", "Manufacturer"):
                row = ("Property", "Value", "Property", {"Name": "ProductName"}.get(attribute, attribute))
            elif tag == "Property" and attribute == "Value":
                row = ("Property", "Value", "Property", element.get("Id"))
            elif tag == "Shortcut" and attribute in ("Name", "Description"):
                row = ("Shortcut", attribute, "Shortcut", element.get("Id"))
            elif tag == "MajorUpgrade" and attribute == "DowngradeErrorMessage":
                row = ("LaunchCondition", "Description", "Condition", "NOT WIX_DOWNGRADE_DETECTED")
            elif tag == "Condition" and attribute == "Message":
                row = ("LaunchCondition", "Description", "Condition", element.text)
            elif tag == "Package":
                continue  # the summary, which has a code page of its own
            else:
                found.append((None, attribute, None, None, text, element))
                continue
            found.append((*row, text, element))
    return found


def upgrade_attributes(root):
    """ActionProperty -> the Upgrade table's Attributes of each upgrade the description asks for."""
    def yes(element, name, default="no"):
        return element.get(name, default) == "yes"

    found = {}
    major = root.find(f"{WIX}Product/{WIX}MajorUpgrade")
    if major is not None:
        # Features migrate, as wixl writes; the maximum is this version.
        found["WIX_UPGRADE_DETECTED"] = 1 | (512 if yes(major, "AllowSameVersionUpgrades") else 0)
    for version in root.iter(WIX + "UpgradeVersion"):
        found[version.get("Property")] = (
            (1 if yes(version, "MigrateFeatures") else 0) | (2 if yes(version, "OnlyDetect") else 0)
            | (4 if yes(version, "IgnoreRemoveFailure") else 0)
            | (256 if version.get("Minimum") and yes(version, "IncludeMinimum", "yes") else 0)
            | (512 if version.get("Maximum") and yes(version, "IncludeMaximum") else 0)
            | (1024 if version.get("Language") and yes(version, "IncludeLanguage", "yes") else 0))
    return found


def file_version(wrestool, path):
    """(version, language) from a Windows program's version resource, or None for a file without one."""
    done = subprocess.run([wrestool, "--extract", "--raw", "--type=16", path], capture_output=True)
    data = done.stdout
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    if done.returncode != 0 or fixed < 0:
        return None
    most, least = struct.unpack_from("<II", data, fixed + 8)
    version = f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"
    # VarFileInfo's Translation: pairs of language and code page, the value aligned to 32 bits.
    key = data.find("Translation\0".encode("utf-16-le"))
    if key < 0:
        return version, ""
    value = (key + len("Translation\0") * 2 + 3) & ~3
    languages = [language for language, _ in struct.iter_unpack("<HH", data[value:value + 4])]
    return version, ",".join(map(str, languages))


def exported(msiinfo, package, table):
    """The table's rows as msiinfo exports them, each a list of fields."""
    done = subprocess.run([msiinfo, "export", package, table], check=True, capture_output=True)
    lines = done.stdout.decode("utf-8").replace("\r\n", "\n").split("\n")
    return [line.split("\t") for line in lines[3:] if line]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wixl", default="wixl")
    parser.add_argument("--msibuild", default="msibuild")
    parser.add_argument("--msiinfo", default="msiinfo")
    parser.add_argument("--wrestool", default="wrestool")
    parser.add_argument("--arch", required=True, choices=("x86", "x64"))
    parser.add_argument("--stage", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("-D", dest="defines", action="append", default=[])
    parser.add_argument("wxs")
    args = parser.parse_args()

    size = os.path.getsize(os.path.join(args.stage, "halfbottle.exe"))
    defines = [f"Arch={args.arch}", f"Size={math.ceil(size / 1024)}", *args.defines]
    wixl = [args.wixl, "-a", args.arch, *(item for define in defines for item in ("-D", define))]
    output = os.path.abspath(args.output)
    if os.path.exists(output):
        os.remove(output)
    preprocessed = subprocess.run([*wixl, "-E", os.path.abspath(args.wxs)], cwd=args.stage, check=True,
                                  capture_output=True).stdout
    root = ElementTree.fromstring(preprocessed)
    upgrades = upgrade_attributes(root)
    # wixl knows no AllowSameVersionUpgrades, and says so: it is written afterwards.
    for major in root.iter(WIX + "MajorUpgrade"):
        major.attrib.pop("AllowSameVersionUpgrades", None)
    ElementTree.register_namespace("", WIX.strip("{}"))
    description = os.path.join(args.stage, os.path.basename(args.wxs))
    ElementTree.ElementTree(root).write(description, encoding="utf-8", xml_declaration=True)
    subprocess.run([*wixl, "-o", output, description], cwd=args.stage, check=True)

    places = element_lines(args.wxs)

    def where(element):
        line, column = places.get((element.tag.removeprefix(WIX), element.get("Id")), (0, 0))
        return f"{args.wxs}:{line}:{column}"

    restore = texts_to_restore(root)
    errors = []
    for table, column, _, _, text, element in restore:
        if table is None:
            errors.append(f"{where(element)}: {column} of {element.tag.removeprefix(WIX)} is not ASCII, "
                          f"and wixl cannot store it: {text!r}")
        elif "'" in text:
            errors.append(f"{where(element)}: {column} holds a quote, which msibuild cannot write: {text!r}")
    product = root.find(WIX + "Product")
    codepage = product.get("Codepage") if product is not None else None
    if restore and codepage is None:
        errors.append(f"{where(product if product is not None else root)}: texts outside ASCII need the "
                      "Product's Codepage")
    if errors:
        print("\n".join(errors), file=sys.stderr)
        os.remove(output)
        return 1

    # (table, column, key column, key, value, where the value comes from)
    writes = [(table, column, key_column, key, text, where(element))
              for table, column, key_column, key, text, element in restore]
    for property, attributes in upgrades.items():
        writes.append(("Upgrade", "Attributes", "ActionProperty", property, str(attributes), args.wxs))
    # The attributes are part of an upgrade's key, which takes no UPDATE: each row is written again.
    upgrade_rows = []
    header = ("UpgradeCode", "VersionMin", "VersionMax", "Language", "Attributes", "Remove", "ActionProperty")
    for row in exported(args.msiinfo, output, "Upgrade"):
        fields = dict(zip(header, row))
        if fields["ActionProperty"] in upgrades and fields["Attributes"] != str(upgrades[fields["ActionProperty"]]):
            fields["Attributes"] = str(upgrades[fields["ActionProperty"]])
            upgrade_rows.append({name: value for name, value in fields.items() if value})
    hashed = []
    for row in exported(args.msiinfo, output, "File"):
        name = row[2].split("|")[-1]
        found = file_version(args.wrestool, os.path.join(args.stage, name))
        if found:
            writes += [("File", "Version", "File", row[0], found[0], name),
                       ("File", "Language", "File", row[0], found[1], name)]
            # A hash is for unversioned files only.
            hashed.append(row[0])

    arguments = []
    if restore:
        forced = os.path.join(args.stage, "_ForceCodepage.idt")
        with open(forced, "w", newline="\r\n") as idt:
            idt.write(f"\n\n{codepage}\t_ForceCodepage\n")
        arguments += ["-i", forced]
    for table, column, key_column, key, value, _ in writes:
        if table != "Upgrade":
            arguments += ["-q", f"UPDATE `{table}` SET `{column}` = '{value}' WHERE `{key_column}` = '{key}'"]
    for fields in upgrade_rows:
        names = ", ".join(f"`{name}`" for name in fields)
        values = ", ".join(value if name == "Attributes" else f"'{value}'" for name, value in fields.items())
        arguments += ["-q", f"DELETE FROM `Upgrade` WHERE `ActionProperty` = '{fields['ActionProperty']}'",
                      "-q", f"INSERT INTO `Upgrade` ({names}) VALUES ({values})"]
    for file in hashed:
        arguments += ["-q", f"DELETE FROM `MsiFileHash` WHERE `File_` = '{file}'"]
    subprocess.run([args.msibuild, output, *arguments], cwd=args.stage, check=True)

    for table, column, key_column, key, value, place in writes:
        header = subprocess.run([args.msiinfo, "export", output, table], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\r\n")[0].split("\t")
        rows = [row for row in exported(args.msiinfo, output, table) if row[header.index(key_column)] == key]
        if not rows or {row[header.index(column)] for row in rows} != {value}:
            print(f"{place}: {table}.{column} of {key} did not take {value!r}: {rows}", file=sys.stderr)
            os.remove(output)
            return 1
    if hashed and any(row[0] in hashed for row in exported(args.msiinfo, output, "MsiFileHash")):
        print(f"{output}: the hashes of versioned files {hashed} stayed", file=sys.stderr)
        os.remove(output)
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main())

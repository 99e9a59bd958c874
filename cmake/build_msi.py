#!/usr/bin/python3
"""Builds a Windows Installer package with wixl, and puts back the texts that
Debian's wixl (0.101) loses.

    build_msi.py --arch x86|x64 --stage DIR --output OUT.msi [-D NAME=VALUE]... IN.wxs

wixl runs in DIR, where it finds the files the description names. It is given
Arch, and Size: the installed program's size in KiB, which Installed apps shows.

That wixl writes the package's tables in no code page at all, so every text
outside ASCII (the product's name, the shortcut's) is stored empty; later
versions take the database's code page from the Product's Codepage. So the
texts it knows to be lost are written again with msibuild once the database
has that code page, and read back. A text outside ASCII anywhere else fails the
build, naming the place in the description.
"""

import argparse
import math
import os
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
            elif tag == "Package":
                continue  # the summary, which has a code page of its own
            else:
                found.append((None, attribute, None, None, text, element))
                continue
            found.append((*row, text, element))
    return found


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
    subprocess.run([*wixl, "-o", output, os.path.abspath(args.wxs)], cwd=args.stage, check=True)

    preprocessed = subprocess.run([*wixl, "-E", os.path.abspath(args.wxs)], cwd=args.stage, check=True,
                                  capture_output=True).stdout
    root = ElementTree.fromstring(preprocessed)
    restore = texts_to_restore(root)
    if not restore:
        return 0
    places = element_lines(args.wxs)

    def where(element):
        line, column = places.get((element.tag.removeprefix(WIX), element.get("Id")), (0, 0))
        return f"{args.wxs}:{line}:{column}"

    errors = []
    for table, column, _, _, text, element in restore:
        if table is None:
            errors.append(f"{where(element)}: {column} of {element.tag.removeprefix(WIX)} is not ASCII, "
                          f"and wixl cannot store it: {text!r}")
        elif "'" in text:
            errors.append(f"{where(element)}: {column} holds a quote, which msibuild cannot write: {text!r}")
    product = root.find(WIX + "Product")
    codepage = product.get("Codepage") if product is not None else None
    if codepage is None:
        errors.append(f"{where(product if product is not None else root)}: texts outside ASCII need the "
                      "Product's Codepage")
    if errors:
        print("\n".join(errors), file=sys.stderr)
        os.remove(output)
        return 1

    forced = os.path.join(args.stage, "_ForceCodepage.idt")
    with open(forced, "w", newline="\r\n") as idt:
        idt.write(f"\n\n{codepage}\t_ForceCodepage\n")
    queries = []
    for table, column, key_column, key, text, _ in restore:
        queries += ["-q", f"UPDATE `{table}` SET `{column}` = '{text}' WHERE `{key_column}` = '{key}'"]
    subprocess.run([args.msibuild, output, "-i", forced, *queries], cwd=args.stage, check=True)

    for table, column, key_column, key, text, element in restore:
        header = subprocess.run([args.msiinfo, "export", output, table], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\r\n")[0].split("\t")
        rows = [row for row in exported(args.msiinfo, output, table) if row[header.index(key_column)] == key]
        if [row[header.index(column)] for row in rows] != [text]:
            print(f"{where(element)}: {table}.{column} of {key} did not take {text!r}: {rows}", file=sys.stderr)
            os.remove(output)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The window's layout as its form description gives it: each object's Left,
Top, Width and Height, read from resources/Unit1.form, so that the tests
follow an edit of the description instead of restating its numbers.

Run as a script it writes the same bounds as a C++ header for the in-process
tests: python3 layout.py OUTPUT.h
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FORM = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Unit1.form"))

_OBJECT = re.compile(r"^\s*object\s+(\w+)\s*:\s*(\w+)\s*$")
_END = re.compile(r"^\s*end\s*$")
# Only whole-number properties: strings, sets and lists never match.
_NUMBER = re.compile(r"^\s*([A-Za-z]\w*)\s*=\s*(-?\d+)\s*$")


def read(path=FORM):
    """{object name: {"class": its class, property: number}}, the form first."""
    objects, stack = {}, []
    with open(path, encoding="utf-8-sig") as description:
        for line in description:
            if match := _OBJECT.match(line):
                name, kind = match.groups()
                objects[name] = {"class": kind}
                stack.append(name)
            elif _END.match(line):
                stack.pop()
            elif stack and (match := _NUMBER.match(line)):
                objects[stack[-1]][match.group(1)] = int(match.group(2))
    return objects


OBJECTS = read()


def bounds(name):
    """(Left, Top, Width, Height) of the named object; the form's is the
    window's outer rectangle on the screen, the others' are in its client area."""
    values = OBJECTS[name]
    return tuple(values[key] for key in ("Left", "Top", "Width", "Height"))


def form_name():
    return next(iter(OBJECTS))


def header(path):
    lines = ["// Written by tests/e2e/layout.py from resources/Unit1.form.",
             "#pragma once", "", "namespace formlayout {", "",
             "struct Bounds {", "    int left, top, width, height;", "};", ""]
    placed = [name for name, values in OBJECTS.items()
              if all(key in values for key in ("Left", "Top", "Width", "Height"))]
    for name in placed:
        lines.append(f"inline constexpr Bounds {name}{{{', '.join(map(str, bounds(name)))}}};")
    controls = [name for name in placed if name != form_name()]
    lines += ["", "// Every control on the form.",
              f"inline constexpr Bounds controls[] = {{{', '.join(controls)}}};",
              "", "} // namespace formlayout", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    header(sys.argv[1])

"""Where an installed program's files go, and how to read its icons."""

import configparser
import os
import re
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

APP_ID = "example.halfbottle.Halfbottle"
DESKTOP = "share/applications/halfbottle.desktop"
METAINFO = f"share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICONS = {size: f"share/icons/hicolor/{size}x{size}/apps/halfbottle.png" for size in ICON_SIZES}
SCALABLE_ICON = "share/icons/hicolor/scalable/apps/halfbottle.svg"
PROGRAM = "bin/halfbottle"
MANUAL = "share/man/man1/halfbottle.1"

# Every file under the prefix, relative to it.
FILES = {PROGRAM, DESKTOP, METAINFO, SCALABLE_ICON, MANUAL, *ICONS.values()}


def run(argv, **kwargs):
    """Runs a command; returns (exit code, stdout and stderr together)."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, **kwargs)
    return done.returncode, done.stdout


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as entry:
        parser.read_file(entry)
    return parser["Desktop Entry"]


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as png:
        data = png.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and not interlace, f"{path}: unsupported PNG"
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up),
                           (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + best) & 0xFF
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def read_xpm(path):
    """Rows of RGBA tuples of a one-character-per-pixel XPM."""
    with open(path) as xpm:
        strings = re.findall(r'"([^"]*)"', xpm.read())
    width, height, count, _ = map(int, strings[0].split())
    colours = {}
    for line in strings[1:1 + count]:
        value = line.split()[-1]
        colours[line[0]] = ((0, 0, 0, 0) if value == "None" else
                            tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,))
    return [[colours[c] for c in row] for row in strings[1 + count:1 + count + height]]

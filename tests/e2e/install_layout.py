"""Where an installed program's files go, and how to read its icons."""

import configparser
import os
import subprocess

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


def read_image(path):
    """(format, width, height, rows of RGBA tuples) of a picture file."""
    from PIL import Image
    with Image.open(path) as image:
        kind = image.format
        pixels = image.convert("RGBA")
    width, height = pixels.size
    data = list(pixels.getdata())
    return kind, width, height, [data[y * width:(y + 1) * width] for y in range(height)]

"""Writes a Windows icon holding one PNG picture: python3 make_icon.py PICTURE.png ICON.ico"""
import struct
import sys

png = open(sys.argv[1], "rb").read()
# The picture's size from its header chunk; 256 and more is written as 0.
width, height = struct.unpack(">II", png[16:24])
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
with open(sys.argv[2], "wb") as icon:
    icon.write(struct.pack("<HHH", 0, 1, 1) + entry + png)

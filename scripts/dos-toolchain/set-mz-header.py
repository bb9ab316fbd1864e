#!/usr/bin/env python3
"""Sets the MZ header of HDPMI32.EXE as HX's own SETMZHDR tool does.

JWlink writes the whole linked image as the part DOS loads. HDPMI32 keeps its
32-bit code after its 16-bit part, which ends where the stack segment begins;
DOS is to load only that 16-bit part and give it a stack of SP bytes (0x200
when the linker left SP at 0), and no more memory than the stack needs, so
that the host can make its own arrangements with the rest.

    set-mz-header.py HDPMI32.EXE
"""
import struct
import sys

PAGE = 512
PARAGRAPH = 16


def main(path):
    with open(path, "r+b") as exe:
        header = bytearray(exe.read(0x12))
        if len(header) < 0x12 or header[:2] != b"MZ":
            sys.exit(f"{path}: not an MZ executable")
        header_paragraphs, _, maxalloc, ss, sp = struct.unpack_from("<5H", header, 0x08)
        if ss == 0:
            sys.exit(f"{path}: the stack segment is 0, so the 16-bit part cannot be told")
        if sp == 0:
            sp = 0x200
        loaded = (header_paragraphs + ss) * PARAGRAPH  # header and 16-bit part, in bytes
        pages = (loaded + PAGE - 1) // PAGE
        last_page = loaded % PAGE
        minalloc = (sp + PARAGRAPH - 1) // PARAGRAPH
        struct.pack_into("<2H", header, 0x02, last_page, pages)
        struct.pack_into("<5H", header, 0x08, header_paragraphs, minalloc, maxalloc, ss, sp)
        exe.seek(0)
        exe.write(header)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: set-mz-header.py FILE.EXE")
    main(sys.argv[1])

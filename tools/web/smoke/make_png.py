#!/usr/bin/env python3
"""Writes a 64x64 RGB gradient PNG (red rises to the right, green downwards,
blue fixed at 128) with the standard library only, so the smoke program can
check the pixels it decodes."""
import struct
import sys
import zlib

W = H = 64


def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


rows = b"".join(b"\0" + bytes(v for x in range(W) for v in (x * 4, y * 4, 128)) for y in range(H))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as f:
    f.write(png)

#!/usr/bin/env python3
"""Writes FILE.br (Brotli) and FILE.gz (gzip) beside each FILE, for a server
that sends a file's compressed copy to a browser that accepts it (nginx's
brotli_static and gzip_static).

    compress.py [--fast] FILE...

Brotli at its best quality (11) is about 1 MB/s: worth it for the module, the
script and the packs of fonts and data, which shrink to a third. The packs of
pictures are PNG, already deflated, and gain a tenth at most whatever the
quality: --fast takes quality 5 for them, 25 times quicker, nearly as small.
A copy is written beside its file and then renamed, so a server never sends
half of one.
"""
import gzip
import os
import subprocess
import sys


def write_beside(path, suffix, data):
    tmp = path + suffix + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path + suffix)


def compress(path, quality):
    with open(path, "rb") as f:
        data = f.read()
    # mtime 0: the same input gives the same bytes, build after build.
    write_beside(path, ".gz", gzip.compress(data, compresslevel=9, mtime=0))
    br = subprocess.run(["brotli", "-q", str(quality), "-c", path], check=True, capture_output=True).stdout
    write_beside(path, ".br", br)
    return len(data), len(br)


def main(argv):
    args = argv[1:]
    quality = 11
    if args and args[0] == "--fast":
        quality, args = 5, args[1:]
    if not args:
        sys.exit(__doc__)
    for path in args:
        size, br = compress(path, quality)
        print(f"{os.path.basename(path)}: {size / 1e6:.2f} MB, Brotli {br / 1e6:.2f} MB")


if __name__ == "__main__":
    main(sys.argv)

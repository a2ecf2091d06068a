#!/usr/bin/env python3
"""Prints the folder a Windows shortcut (.lnk) starts its program in, as the
file holds it (environment variables not expanded): the shell link format's
working-folder string."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
IS_UNICODE = 0x80

data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76  # after the header
if flags & HAS_ID_LIST:
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & HAS_LINK_INFO:
    at += struct.unpack_from("<I", data, at)[0]


def string_at(at):
    count = struct.unpack_from("<H", data, at)[0]
    size = count * 2 if flags & IS_UNICODE else count
    raw = data[at + 2:at + 2 + size]
    # Some writers count the terminating null in.
    text = raw.decode("utf-16-le" if flags & IS_UNICODE else "mbcs", "replace").rstrip("\0")
    return text, at + 2 + size


for flag in (HAS_NAME, HAS_RELATIVE_PATH):
    if flags & flag:
        _, at = string_at(at)
print(string_at(at)[0] if flags & HAS_WORKING_DIR else "")

#!/usr/bin/env python3
"""Looks at a client's X window from outside, with nothing but libX11:

    x11_probe.py ping WINDOW TIMEOUT_MS   the milliseconds until the client
                                          answers a _NET_WM_PING, as a desktop's
                                          liveness check asks; status 1 if it
                                          doesn't answer in time
    x11_probe.py pixels WINDOW W H        a digest of the window's pixels
    x11_probe.py png X Y W H FILE         the screen's rectangle, as a PNG file
                                          (window manager's frames included)
(DISPLAY from the environment.)"""
import ctypes
import hashlib
import struct
import sys
import time
import zlib

ClientMessage = 33
SubstructureNotifyMask = 1 << 19
SubstructureRedirectMask = 1 << 20
ZPixmap = 2


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
xlib.XGetImage.restype = ctypes.POINTER(Image)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no display")


def ping(window, timeout_ms):
    root = xlib.XDefaultRootWindow(display)
    protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    net_wm_ping = xlib.XInternAtom(display, b"_NET_WM_PING", 0)
    # The answer goes to the root window, where a window manager listens;
    # there is none under Xvfb, so we may.
    xlib.XSelectInput(display, root, SubstructureNotifyMask | SubstructureRedirectMask)
    event = Event()
    event.client.type = ClientMessage
    event.client.window = window
    event.client.message_type = protocols
    event.client.format = 32
    event.client.data[0] = net_wm_ping
    event.client.data[1] = 0
    event.client.data[2] = window
    started = time.monotonic()
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    while (time.monotonic() - started) * 1000 < timeout_ms:
        while xlib.XPending(display):
            answer = Event()
            xlib.XNextEvent(display, ctypes.byref(answer))
            if (answer.type == ClientMessage and answer.client.message_type == protocols
                    and answer.client.data[0] == net_wm_ping and answer.client.data[2] == window):
                print(round((time.monotonic() - started) * 1000))
                return 0
        time.sleep(0.002)
    print("no answer")
    return 1


def pixels(window, width, height):
    image = xlib.XGetImage(display, window, 0, 0, width, height, 0xFFFFFFFF, ZPixmap)
    if not image:
        sys.exit("no image")
    size = image.contents.bytes_per_line * image.contents.height
    print(hashlib.sha1(ctypes.string_at(image.contents.data, size)).hexdigest())
    return 0


def png(x, y, width, height, path):
    root = xlib.XDefaultRootWindow(display)
    image = xlib.XGetImage(display, root, x, y, width, height, 0xFFFFFFFF, ZPixmap)
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("no 32-bit image")
    stride = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, stride * height)
    rows = bytearray()
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        rows.append(0)  # no filter
        for at in range(0, len(line), 4):  # BGRX, little-endian
            rows += bytes((line[at + 2], line[at + 1], line[at]))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))
    return 0


if sys.argv[1] == "png":
    sys.exit(png(*(int(value) for value in sys.argv[2:6]), sys.argv[6]))
if sys.argv[1] == "ping":
    sys.exit(ping(int(sys.argv[2]), int(sys.argv[3])))
sys.exit(pixels(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])))

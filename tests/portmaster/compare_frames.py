#!/usr/bin/env python3
"""Compares the frames a port's program presented with a native program's.

  compare_frames.py PORT_FRAMES NATIVE_FRAMES [--blue-tolerance N]

Both folders hold frame-NNN.bmp as the test driver saves them (24 or 32 bits,
bottom-up). A port frame may be larger than the native one, the fullscreen
picture with a border: the native frame must then lie at its centre, the rest
black. Without --blue-tolerance every pixel must be the same; with it, a
pixel may differ in its blue only, by at most N levels (the blending of text
in SDL 2's x86 blitter, which sdl12-compat uses, against its portable one).
Prints what it found; exit status 1 where a frame is missing or differs more.
"""
import argparse
import struct
import sys
from pathlib import Path


def read_bmp(path):
    """(width, height, rows top-down as bytes of B, G, R per pixel)."""
    data = path.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    pitch = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + pitch * (abs(height) - 1 - y if height > 0 else y)
        row = data[start:start + width * step]
        if step == 4:
            row = b"".join(row[x:x + 3] for x in range(0, len(row), 4))
        rows.append(row)
    return width, abs(height), rows


def compare(port_path, native_path, tolerance):
    """None when the frames agree, else why not; also the pixels within tolerance."""
    width, height, port = read_bmp(port_path)
    native_width, native_height, native = read_bmp(native_path)
    left, top = (width - native_width) // 2, (height - native_height) // 2
    if left < 0 or top < 0:
        return f"{width}x{height}, smaller than the native {native_width}x{native_height}", 0
    black = bytes(3 * width)
    tolerated = 0
    for y in range(height):
        row = port[y]
        inside = top <= y < top + native_height
        if not inside:
            if row != black:
                return f"row {y} of the border is not black", tolerated
            continue
        if row[:3 * left] != black[:3 * left] or row[3 * (left + native_width):] != \
                black[3 * (left + native_width):]:
            return f"row {y}: the border is not black", tolerated
        picture = row[3 * left:3 * (left + native_width)]
        expected = native[y - top]
        if picture == expected:
            continue
        for x in range(native_width):
            got, want = picture[3 * x:3 * x + 3], expected[3 * x:3 * x + 3]
            if got == want:
                continue
            if got[1:] == want[1:] and abs(got[0] - want[0]) <= tolerance:
                tolerated += 1
                continue
            return f"pixel {x},{y - top}: {got[::-1].hex()} where the native has " \
                   f"{want[::-1].hex()}", tolerated
    return None, tolerated


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("port", type=Path)
    parser.add_argument("native", type=Path)
    parser.add_argument("--blue-tolerance", type=int, default=0)
    arguments = parser.parse_args()
    native_frames = sorted(arguments.native.glob("frame-*.bmp"))
    failures = 0
    tolerated = 0
    shown_failures = 5
    for native in native_frames:
        port = arguments.port / native.name
        if not port.is_file():
            print(f"FAIL: {native.name} missing", file=sys.stderr)
            failures += 1
            continue
        why, pixels = compare(port, native, arguments.blue_tolerance)
        tolerated += pixels
        if why:
            failures += 1
            if failures <= shown_failures:
                print(f"FAIL: {native.name}: {why}", file=sys.stderr)
    extra = len(list(arguments.port.glob("frame-*.bmp"))) - len(native_frames)
    if extra > 0 or not native_frames:
        print(f"FAIL: {extra} frames more than the native program's {len(native_frames)}",
              file=sys.stderr)
        failures += 1
    print(f"{len(native_frames) - failures} of {len(native_frames)} frames agree"
          + (f" ({tolerated} pixels within {arguments.blue_tolerance} levels of blue)"
             if arguments.blue_tolerance else ", pixel for pixel"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Reads a BMP file on its own (independently of the code under test) and prints its header fields and
the colours of the pixels asked for, one "name=value" a line.

usage: bmp_header.py FILE [X,Y ...]
"""
import struct
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    magic, file_size, _r1, _r2, offset = struct.unpack_from('<2sIHHI', data, 0)
    (header_size, width, height, planes, bits, compression, image_size,
     xppm, yppm, used, important) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    print('magic=%s' % magic.decode('latin-1'))
    print('length=%d' % len(data))
    for name, value in [('file_size', file_size), ('offset', offset), ('header_size', header_size),
                        ('width', width), ('height', height), ('planes', planes), ('bits', bits),
                        ('compression', compression), ('image_size', image_size), ('xppm', xppm)]:
        print('%s=%d' % (name, value))
    if bits not in (24, 32) or compression != 0:
        return
    stride = (width * bits + 31) // 32 * 4
    for arg in sys.argv[2:]:
        x, y = (int(v) for v in arg.split(','))
        row = y if height < 0 else abs(height) - 1 - y
        at = offset + row * stride + x * (bits // 8)
        b, g, r = data[at], data[at + 1], data[at + 2]
        print('pixel %d,%d=%02x%02x%02x' % (x, y, r, g, b))


if __name__ == '__main__':
    main()

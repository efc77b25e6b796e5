#!/usr/bin/env python3
"""Writes the resource files the test modules carry (kept in the tree; run
again after changing them)."""
import struct

def code(text):
    return struct.pack('<I', int.from_bytes(text.encode(), 'big'))

def prop(key, data):
    padded = data + b'\0' * (-len(data) % 4)
    return code('8BIM') + code(key) + struct.pack('<II', 0, len(data)) + padded

def pipl(props):
    return struct.pack('<iI', 0, len(props)) + b''.join(props)

name = b'Simple'
with open('image_plugin.pipl', 'wb') as f:
    f.write(pipl([
        prop('kind', code('8BIF')),
        prop('vers', struct.pack('<I', 1)),
        prop('host', code('8BIM')),
        prop('name', bytes([len(name)]) + name),
        prop('mode', struct.pack('<H', 1 << 3)),   # RGB
        prop('fmTC', code('ZTSI') + code('    ')),
        prop('RdEx', code('zti ')),
        prop('fmtf', bytes([0x30, 0, 0, 0])),        # reads and writes
        prop('mxsz', struct.pack('<HH', 4096, 4096)),
        prop('wx86', b'PluginMain\0'),
    ]))
# The same plug-in refused by its version.
with open('refused.pipl', 'wb') as f:
    f.write(pipl([prop('kind', code('8BIF')), prop('vers', struct.pack('<I', 2)),
                  prop('mode', struct.pack('<H', 1 << 3))]))
with open('header_word1.bin', 'wb') as f:
    f.write(struct.pack('<H', 1) + b'abc')
with open('header_name.bin', 'wb') as f:
    f.write(struct.pack('<H', 3) + b'NAME\0' + b'data')
with open('plain.bin', 'wb') as f:
    f.write(b'xyz')
# Older records: version, host, modes (RGB), flags (reads and writes); the
# second refuses by its version. Their names are header names of 8BIF resources.
with open('older.pimi', 'wb') as f:
    f.write(struct.pack('<I', 1) + code('    ') + struct.pack('<HH', 1 << 3, 3))
with open('older_refused.pimi', 'wb') as f:
    f.write(struct.pack('<I', 2) + code('    ') + struct.pack('<HH', 1 << 3, 3))
with open('older_name.bin', 'wb') as f:
    f.write(struct.pack('<H', 3) + b'Older\0')
with open('older_refused_name.bin', 'wb') as f:
    f.write(struct.pack('<H', 3) + b'Newer\0')

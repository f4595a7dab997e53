#!/usr/bin/env python3
"""Builds seed corpora for the table-store fuzzers from the shared fixture
files (run by the build; the fixture bytes are never committed).

usage: make_corpora.py FIXTURES_DIR OUT_DIR
Writes OUT_DIR/<target>/<name> for fuzz_cdx_node (every 512-byte node page,
prefixed by a key-length byte and a fill byte), fuzz_cdx_header (every 1024-byte header),
fuzz_cdx_file (whole .cdx files), fuzz_dbf_header (table headers) and
fuzz_memo_block (memo files, cut to 64 KiB).
"""
import os
import struct
import sys


def write(out, target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def cdx_pages(data):
    """Yields (offset, key length, is header) for the directory, tag headers and nodes."""
    def u16(o): return struct.unpack_from('<H', data, o)[0]
    def u32(o): return struct.unpack_from('<I', data, o)[0]
    yield 0, 10, True
    tags = []
    root = u32(0)
    if root + 512 <= len(data):
        n = u16(root + 2)
        page = data[root:root + 512]
        rb, db, tb, nb = page[20], page[21], page[22], page[23]
        recmask = u32(root + 14)
        for i in range(min(n, 40)):
            e = int.from_bytes(page[24 + i * nb:24 + (i + 1) * nb], 'little') if nb else 0
            tags.append(e & recmask)
    for t in tags:
        if t + 1024 > len(data):
            continue
        yield t, u16(t + 12), True
        keylen = u16(t + 12)
        stack, seen = [u32(t)], set()
        while stack and len(seen) < 64:
            pg = stack.pop()
            if pg in seen or pg + 512 > len(data):
                continue
            seen.add(pg)
            yield pg, keylen, False
            if not (u16(pg) & 2):
                for i in range(min(u16(pg + 2), 60)):
                    o = pg + 12 + i * (keylen + 8) + keylen + 4
                    if o + 4 <= len(data):
                        stack.append(struct.unpack_from('>I', data, o)[0])


def main():
    fixtures, out = sys.argv[1], sys.argv[2]
    if not os.path.isdir(fixtures):
        print('fixtures not found at %s: corpora left empty' % fixtures)
        return
    for folder, _, files in os.walk(fixtures):
        for fn in sorted(files):
            path = os.path.join(folder, fn)
            base = os.path.basename(folder) + '_' + fn
            data = open(path, 'rb').read()
            ext = fn.lower().rsplit('.', 1)[-1]
            if ext in ('cdx', 'dcx'):
                write(out, 'fuzz_cdx_file', base, data)
                for off, keylen, is_header in cdx_pages(data):
                    if is_header:
                        write(out, 'fuzz_cdx_header', '%s_%x' % (base, off), data[off:off + 1024])
                    else:
                        sel = (keylen - 1) % 240
                        page = data[off:off + 512]
                        # byte 0: key length - 1; byte 1: fill (1 = blank, 0 = zero)
                        write(out, 'fuzz_cdx_node', '%s_%x_s' % (base, off), bytes([sel, 1]) + page)
                        write(out, 'fuzz_cdx_node', '%s_%x_z' % (base, off), bytes([sel, 0]) + page)
            elif ext in ('dbf', 'dbc'):
                hdr = struct.unpack_from('<H', data, 8)[0] if len(data) >= 10 else len(data)
                write(out, 'fuzz_dbf_header', base, data[:max(hdr, 32)])
            elif ext in ('fpt', 'dct'):
                write(out, 'fuzz_memo_block', base, data[:65536])


if __name__ == '__main__':
    main()

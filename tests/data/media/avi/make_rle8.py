#!/usr/bin/env python3
# Writes vfw-rle8-32x24.avi: the frames and palette of vfw-pal8-32x24.avi (ffmpeg's) as RLE8
# ('mrle', BI_RLE8) key frames, which ffmpeg 5.1 cannot write. Run in this folder.
import struct

src = open('vfw-pal8-32x24.avi', 'rb').read()
W, H = 32, 24
strf = src.index(b'strf') + 8
palette = src[strf + 40:strf + 40 + 1024]
frames = []
at = src.index(b'movi') + 4
while len(frames) < 6:
    tag, size = src[at:at + 4], struct.unpack('<I', src[at + 4:at + 8])[0]
    if tag == b'00dc':
        frames.append(src[at + 8:at + 8 + size])
    at += 8 + size + (size & 1)


def rle8(top_down):
    out = bytearray()
    for y in range(H - 1, -1, -1):  # RLE8 rows run bottom-up; ffmpeg's pal8 rows are top-down
        row = top_down[y * W:(y + 1) * W]
        x = 0
        while x < W:
            n = 1
            while x + n < W and n < 255 and row[x + n] == row[x]:
                n += 1
            out += bytes([n, row[x]])
            x += n
        out += b'\0\0'
    out[-2:] = b'\0\1'
    return bytes(out)


chunks = [rle8(f) for f in frames]
le = lambda *v: struct.pack('<' + 'I' * len(v), *v)
bih = le(40, W, H) + struct.pack('<HH', 1, 8) + le(1, W * H, 0, 0, 256, 0) + palette
strh = b'vidsmrle' + le(0, 0, 0, 1, 12, 0, len(chunks), max(map(len, chunks)), 0xFFFFFFFF, 0)
strh += struct.pack('<hhhh', 0, 0, W, H)
strl = b'strl' + b'strh' + le(len(strh)) + strh + b'strf' + le(len(bih)) + bih
avih = le(83333, 0, 0, 0x10, len(chunks), 0, 1, max(map(len, chunks)), W, H, 0, 0, 0, 0)
hdrl = b'hdrl' + b'avih' + le(len(avih)) + avih + b'LIST' + le(len(strl)) + strl
movi, index = b'movi', b''
for c in chunks:
    index += b'00dc' + le(0x10, len(movi), len(c))
    movi += b'00dc' + le(len(c)) + c + (b'\0' if len(c) & 1 else b'')
body = b'AVI ' + b'LIST' + le(len(hdrl)) + hdrl + b'LIST' + le(len(movi)) + movi
body += b'idx1' + le(len(index)) + index
open('vfw-rle8-32x24.avi', 'wb').write(b'RIFF' + le(len(body)) + body)

#!/usr/bin/python3
"""Writes image files the way common imaging software saves them, with the
pixels a reference decoder reads from each, for the corpus test.

Usage: make_corpus.py DIR

Every file NAME gets NAME.rgba (the reference's RGBA rows, top row first)
unless it is one our decoders refuse. DIR/manifest.txt has one line a file:
  NAME accept ALPHA TOLERANCE ROWS    ALPHA: ref (the reference's) or zero
  NAME refuse MESSAGE | REASON        the error text our decoders must give
ROWS is how many rows from the top the reference decoded (short files).
"""
import io
import os
import struct
import sys

from PIL import Image, ImageFile

W, H = 37, 13  # odd on both sides, and more than one run of every kind


def picture(width=W, height=H):
    """Smooth gradients with a few flat runs and hard edges, like a texture."""
    im = Image.new("RGBA", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            if 5 <= x < 15 and y % 4 == 1:
                px[x, y] = (200, 30, 60, 255)  # a run longer than a packet's start
            else:
                px[x, y] = ((x * 255) // width, (y * 255) // height, ((x * y * 7) ^ (x + 3 * y)) & 255,
                            (x * 40 + y * 9) & 255)
    return im


def paletted(colours=256, width=W, height=H):
    return picture(width, height).convert("RGB").quantize(colours, dither=Image.Dither.NONE)


class Corpus:
    def __init__(self, out):
        self.out = out
        self.lines = []

    def save(self, name, data):
        with open(os.path.join(self.out, name), "wb") as f:
            f.write(data)

    def accept(self, name, data, alpha="ref", tolerance=0, rows=None):
        self.save(name, data)
        ImageFile.LOAD_TRUNCATED_IMAGES = rows is not None
        ref = Image.open(io.BytesIO(data))
        ref.load()
        ImageFile.LOAD_TRUNCATED_IMAGES = False
        if ref.mode in ("I", "I;16"):
            # 16-bit grey comes as integers, which the reader's own conversion
            # clips; their high bytes are the 8-bit grey.
            ref = Image.frombytes("L", ref.size, bytes(v >> 8 for v in ref.getdata()))
        rgba = ref.convert("RGBA")
        with open(os.path.join(self.out, name + ".rgba"), "wb") as f:
            f.write(struct.pack("<ii", *rgba.size) + rgba.tobytes())
        self.lines.append(f"{name} accept {alpha} {tolerance} {rgba.size[1] if rows is None else rows}")

    def refuse(self, name, data, message, reason):
        self.save(name, data)
        Image.open(io.BytesIO(data)).load()  # the reference takes it
        self.lines.append(f"{name} refuse {message} | {reason}")

    def finish(self):
        with open(os.path.join(self.out, "manifest.txt"), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def encode(im, fmt, **options):
    buf = io.BytesIO()
    im.save(buf, fmt, **options)
    return buf.getvalue()


# --- TGA ---------------------------------------------------------------------

def tga_mirror_rows(data, width, height, bpp):
    """A raw Targa with every row stored from its right end (descriptor bit 4)."""
    header = bytearray(data[:18])
    start = 18 + header[0] + (struct.unpack_from("<H", header, 5)[0] * ((header[7] + 7) // 8) if header[1] else 0)
    pixels = bytearray(data[start:start + width * height * bpp])
    for y in range(height):
        row = pixels[y * width * bpp:(y + 1) * width * bpp]
        units = [row[i:i + bpp] for i in range(0, len(row), bpp)]
        pixels[y * width * bpp:(y + 1) * width * bpp] = b"".join(reversed(units))
    header[17] |= 0x10
    return bytes(header) + data[18:start] + bytes(pixels) + data[start + len(pixels):]


def tga_16bit(im, bits, top):
    """True colour at 15/16 bits, as paint programs of the time saved it."""
    rgb = im.convert("RGB")
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, im.width, im.height, bits,
                                (1 if bits == 16 else 0) | (0x20 if top else 0)))
    rows = range(im.height) if top else range(im.height - 1, -1, -1)
    for y in rows:
        for x in range(im.width):
            r, g, b = rgb.getpixel((x, y))
            out += struct.pack("<H", 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
    return bytes(out)


def make_tga(c):
    base = picture()
    modes = {"grey": base.convert("L"), "greyalpha": base.convert("LA"), "rgb": base.convert("RGB"),
             "rgba": base, "mapped": paletted()}
    for kind, im in modes.items():
        for rle in (False, True):
            for top in (False, True):
                options = {"orientation": 1 if top else -1}
                if rle:
                    options["compression"] = "tga_rle"
                data = encode(im, "TGA", **options)
                name = f"tga_{kind}_{'rle' if rle else 'raw'}_{'top' if top else 'bottom'}.tga"
                # A colour-mapped Targa's pixels have alpha 0.
                c.accept(name, data, alpha="zero" if kind == "mapped" else "ref")
        raw = encode(im.transpose(Image.Transpose.FLIP_LEFT_RIGHT), "TGA", orientation=1)
        bpp = {"grey": 1, "greyalpha": 2, "rgb": 3, "rgba": 4, "mapped": 1}[kind]
        c.accept(f"tga_{kind}_right_to_left.tga", tga_mirror_rows(raw, W, H, bpp),
                 alpha="zero" if kind == "mapped" else "ref")
    # 5-bit channels widen by copying their top bits; the reference scales,
    # which differs by at most one. (The reference reads no 15-bit Targa.)
    for top in (False, True):
        c.accept(f"tga_rgb16_{'top' if top else 'bottom'}.tga", tga_16bit(base, 16, top), tolerance=1)


# --- PCX ---------------------------------------------------------------------

def make_pcx(c):
    for width in (1, 2, 37, 64, 640):
        for mode in ("P", "L"):
            im = paletted(256, width, H) if mode == "P" else picture(width, H).convert("L")
            c.accept(f"pcx_{mode.lower()}_{width}.pcx", encode(im, "PCX"), alpha="zero")
    c.accept("pcx_16_colours.pcx", encode(paletted(16), "PCX"), alpha="zero")
    c.refuse("pcx_rgb.pcx", encode(picture().convert("RGB"), "PCX"), "PCX file with more than one plane",
             "24-bit colour is stored as three planes; only 8-bit paletted PCX is read")
    c.refuse("pcx_bilevel.pcx", encode(picture().convert("1"), "PCX"), "not a PCX file",
             "1 bit per pixel; only 8-bit paletted PCX is read")
    c.refuse("pcx_641.pcx", encode(paletted(256, 641, 2), "PCX"), "not a PCX file",
             "wider than 640 pixels")
    short = encode(paletted(), "PCX")[:-1]
    c.lines.append("pcx_short_palette.pcx refuse PCX file without a 256-color palette | "
                   "one byte short: the palette marker is not where it must be")
    c.save("pcx_short_palette.pcx", short)


# --- GIF ---------------------------------------------------------------------

def gif_blocks(data):
    """Offsets of the screen flags, the image descriptor and the LZW data."""
    flags = data[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    return at  # the image separator


def gif_local_table(data):
    """The global table moved into the image descriptor, as animation tools write."""
    flags = data[10]
    size = 3 << ((flags & 7) + 1)
    table = data[13:13 + size]
    body = bytearray(data[:10]) + bytes([flags & 0x70]) + data[11:13] + data[13 + size:]
    image = gif_blocks(bytes(body))
    body[image + 9] |= 0x80 | (flags & 7)
    return bytes(body[:image + 10]) + table + bytes(body[image + 10:])


def gif_short(data, keep):
    """Image data ending after `keep` bytes of LZW codes, without an end code."""
    image = gif_blocks(data) + 10
    flags = data[image - 1]
    if flags & 0x80:
        image += 3 << ((flags & 7) + 1)
    lzw = bytearray()
    at = image + 1
    while data[at]:
        lzw += data[at + 1:at + 1 + data[at]]
        at += data[at] + 1
    lzw = lzw[:keep]
    out = bytearray(data[:image + 1])
    for i in range(0, len(lzw), 255):
        chunk = lzw[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\x00\x3b"


def full_rows(data, original):
    ImageFile.LOAD_TRUNCATED_IMAGES = True
    im = Image.open(io.BytesIO(data))
    im.load()
    ImageFile.LOAD_TRUNCATED_IMAGES = False
    got, want = im.convert("RGB"), original.convert("RGB")
    rows = 0
    while rows < im.height and all(got.getpixel((x, rows)) == want.getpixel((x, rows)) for x in range(im.width)):
        rows += 1
    return rows


def make_gif(c):
    for colours in (2, 16, 256):
        im = paletted(colours)
        for interlace in (False, True):
            tag = f"gif87a_{colours}_{'interlaced' if interlace else 'plain'}"
            data = encode(im, "GIF", interlace=interlace, optimize=False)
            assert data[:6] == b"GIF87a"
            c.accept(tag + ".gif", data, alpha="zero")
            c.accept(tag + "_local.gif", gif_local_table(data), alpha="zero")
        trans = encode(im, "GIF", transparency=1, optimize=False, interlace=False)
        assert trans[:6] == b"GIF89a"
        c.accept(f"gif89a_{colours}_transparent.gif", trans, alpha="zero")
        c.accept(f"gif89a_{colours}_transparent_local.gif", gif_local_table(trans), alpha="zero")
        commented = encode(im, "GIF", comment=b"made for the corpus", optimize=False, interlace=True)
        c.accept(f"gif89a_{colours}_comment.gif", commented, alpha="zero")
    im = paletted(256, 64, 40)
    whole = encode(im, "GIF", optimize=False, interlace=False)
    short = gif_short(whole, 900)
    c.accept("gif_short_data.gif", short, alpha="zero", rows=full_rows(short, im))
    aspect = bytearray(encode(paletted(16), "GIF", transparency=0, optimize=False))
    aspect[12] = 49
    c.refuse("gif89a_aspect.gif", bytes(aspect), "corrupt GIF file (bad screen descriptor)",
             "a non-zero aspect byte is refused")


# --- PNG ---------------------------------------------------------------------

def make_png(c):
    base = picture()
    c.accept("png_rgba8.png", encode(base, "PNG"))
    c.accept("png_rgb8.png", encode(base.convert("RGB"), "PNG"))
    c.accept("png_grey8.png", encode(base.convert("L"), "PNG"))
    c.accept("png_greyalpha8.png", encode(base.convert("LA"), "PNG"))
    c.accept("png_grey1.png", encode(base.convert("1"), "PNG"))
    c.accept("png_grey16.png", encode(base.convert("L").convert("I").point(lambda v: v * 257), "PNG"))
    for bits, colours in ((1, 2), (2, 4), (4, 16), (8, 256)):
        c.accept(f"png_palette{bits}.png", encode(paletted(colours), "PNG", bits=bits))
    c.accept("png_palette_trns.png", encode(paletted(16), "PNG", transparency=bytes(range(0, 256, 16))))
    c.accept("png_optimized.png", encode(base, "PNG", optimize=True, compress_level=9))


# --- JPEG --------------------------------------------------------------------

def make_jpeg(c):
    base = picture().convert("RGB")
    c.accept("jpeg_grey.jpg", encode(base.convert("L"), "JPEG", quality=90))
    for sub in (0, 2):
        c.accept(f"jpeg_colour_{sub}.jpg", encode(base, "JPEG", quality=85, subsampling=sub))
        c.accept(f"jpeg_progressive_{sub}.jpg", encode(base, "JPEG", quality=85, subsampling=sub, progressive=True))
    c.accept("jpeg_optimized.jpg", encode(base, "JPEG", quality=60, optimize=True))
    c.refuse("jpeg_cmyk.jpg", encode(base.convert("CMYK"), "JPEG"), "Unsupported JPEG color space",
             "only grey and colour JPEG are read")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    c = Corpus(out)
    for make in (make_tga, make_pcx, make_gif, make_png, make_jpeg):
        make(c)
    c.finish()


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Hand check of the cross-built libraries from scripts/mingw-deps.sh: links a
# small program statically against build/mingw-deps/x86_64 and runs it under
# Wine. It round-trips a tiny image through each library in memory, so a build
# that links but does not work still fails. Not part of the normal build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX="$ROOT/build/mingw-deps/x86_64"
[ -f "$PREFIX/mingw-deps.stamp" ] || { echo "run scripts/mingw-deps.sh first" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'WINEPREFIX="$WORK/wine" /usr/lib/wine/wineserver -w 2>/dev/null; rm -rf "$WORK"' EXIT

cat >"$WORK/check.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <png.h>
#include <jpeglib.h>

static int check_png(void) {
  png_byte px[4 * 3 * 4], back[sizeof px];
  for (size_t i = 0; i < sizeof px; ++i) px[i] = (png_byte)(i * 37);
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = 4;
  img.height = 3;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, NULL, &size, 0, px, 0, NULL)) return 0;
  void *mem = malloc(size);
  if (!png_image_write_to_memory(&img, mem, &size, 0, px, 0, NULL)) return 0;
  png_image in;
  memset(&in, 0, sizeof in);
  in.version = PNG_IMAGE_VERSION;
  int ok = png_image_begin_read_from_memory(&in, mem, size) && in.width == 4 && in.height == 3;
  in.format = PNG_FORMAT_RGBA;
  ok = ok && png_image_finish_read(&in, NULL, back, 0, NULL) && !memcmp(px, back, sizeof px);
  free(mem);
  return ok;
}

static int check_jpeg(void) {
  unsigned char row[16 * 3], *mem = NULL;
  unsigned long size = 0;
  memset(row, 128, sizeof row);
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 16;
  c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  JSAMPROW rows[1] = {row};
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  struct jpeg_decompress_struct d;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, mem, size);
  int ok = jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK;
  ok = ok && jpeg_start_decompress(&d) && d.output_width == 16 && d.output_height == 8;
  while (ok && d.output_scanline < d.output_height) jpeg_read_scanlines(&d, rows, 1);
  ok = ok && jpeg_finish_decompress(&d) && abs(row[0] - 128) <= 2;
  jpeg_destroy_decompress(&d);
  free(mem);
  return ok;
}

int main(void) {
  printf("libpng %lu (headers %s)\n", (unsigned long)png_access_version_number(),
         PNG_LIBPNG_VER_STRING);
  printf("libjpeg API %d, libjpeg-turbo %d\n", JPEG_LIB_VERSION, LIBJPEG_TURBO_VERSION_NUMBER);
  int png_ok = check_png(), jpeg_ok = check_jpeg();
  printf("png round trip: %s\njpeg round trip: %s\n", png_ok ? "ok" : "FAILED",
         jpeg_ok ? "ok" : "FAILED");
  return png_ok && jpeg_ok ? 0 : 1;
}
C

x86_64-w64-mingw32-gcc -Wall -Wextra -O2 -static -I"$PREFIX/include" "$WORK/check.c" \
  -o "$WORK/check.exe" -L"$PREFIX/lib" -lpng16 -ljpeg -lz
echo "check: built $(basename "$WORK")/check.exe, running under Wine (first run sets up a prefix)"
WINEDEBUG=-all WINEPREFIX="$WORK/wine" /usr/lib/wine/wine64 "$WORK/check.exe"

/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
/* Plays a placeable WMF or an EMF file with GDI into a 32-bit bitmap of the
   given size, first filled grey so that anything left unpainted shows, and
   writes it as an eight-bit grey PGM: player <metafile> <pgm> <width> <height>.
   An EMF is played into its own bounds, which GDI maps one to one. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 3;
  fseek(in, 0, SEEK_END);
  const long size = ftell(in);
  fseek(in, 0, SEEK_SET);
  unsigned char* bytes = malloc(size);
  if (!bytes || fread(bytes, 1, size, in) != (size_t)size) return 3;
  fclose(in);
  const int width = atoi(argv[3]), height = atoi(argv[4]);

  BITMAPINFO info = {0};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; /* top-down */
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = NULL;
  HDC dc = CreateCompatibleDC(NULL);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!dc || !bitmap) return 4;
  SelectObject(dc, bitmap);
  unsigned* pixels = bits;
  for (int i = 0; i < width * height; ++i) pixels[i] = 0x808080;

  BOOL played = FALSE;
  if (size > 22 && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A) {
    HMETAFILE metafile = SetMetaFileBitsEx(size - 22, bytes + 22);
    played = metafile && PlayMetaFile(dc, metafile);
  } else {
    HENHMETAFILE metafile = SetEnhMetaFileBits(size, bytes);
    ENHMETAHEADER header;
    if (metafile && GetEnhMetaFileHeader(metafile, sizeof header, &header)) {
      const RECT bounds = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right,
                           header.rclBounds.bottom};
      played = PlayEnhMetaFile(dc, metafile, &bounds);
    }
  }
  GdiFlush();
  if (!played) return 5;

  FILE* out = fopen(argv[2], "wb");
  if (!out) return 6;
  fprintf(out, "P5\n%d %d\n255\n", width, height);
  for (int i = 0; i < width * height; ++i) {
    const unsigned p = pixels[i];
    fputc((int)(((p & 255) + (p >> 8 & 255) + (p >> 16 & 255)) / 3), out);
  }
  return fclose(out) == 0 ? 0 : 6;
}

/* Reading a binary PPM picture (P6, 8 bits), for the desktop tests' helpers. */
#pragma once

#include <stdio.h>
#include <stdlib.h>

/* The picture's RGB bytes, row by row (the caller frees them); ends the program when the file is
 * not such a picture. */
static unsigned char* read_ppm(const char* path, int* width, int* height) {
  FILE* f = fopen(path, "rb");
  int max = 0;
  if (f == NULL || fscanf(f, "P6 %d %d %d", width, height, &max) != 3 || max != 255 ||
      fgetc(f) == EOF) {
    fprintf(stderr, "%s is no 8-bit P6 picture\n", path);
    exit(2);
  }
  const size_t size = (size_t)*width * (size_t)*height * 3;
  unsigned char* rgb = malloc(size);
  if (rgb == NULL || fread(rgb, 1, size, f) != size) {
    fprintf(stderr, "%s is cut short\n", path);
    exit(2);
  }
  fclose(f);
  return rgb;
}

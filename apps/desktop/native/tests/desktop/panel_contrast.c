/* Reads two shots of the same window, one over a wallpaper and one over its negative (binary
 * PPM, the same size), and prints how the desktop shows through it and how the page's text
 * stands against it:
 *   desktop RATIO at X,Y  the strongest contrast between the two shots at any one pixel of an
 *                  even surface of the page (the panel, a row, a chip, a card), and where: the
 *                  desktop's own black and white as they show through there (1.00 where the
 *                  window is opaque). A pixel counts when its eight neighbours show the same pair
 *                  of colours, in either order (over black and white the wallpaper and its
 *                  negative swap them); the smoothed edges of the page's own glyphs and lines,
 *                  blended over the desktop, are no surface through which anyone reads
 *   text RATIO     TEXT (the page's text colour, RRGGBB) against the panel as blended over the
 *                  light and over the dark desktop (the commonest colour of each shot among the
 *                  pixels the desktop shows through, or among all where it shows nowhere), the
 *                  lower of the two
 *   panel RRGGBB RRGGBB  those two blended colours
 * CORNER pixels square at each corner of the shots are left out: a rounded window's corners show
 * the desktop unblended.
 * Usage: panel_contrast PLAIN.ppm NEGATIVE.ppm TEXT CORNER */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ppm.h"

static double channel(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

static double luminance(const unsigned char* p) {
  return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
}

static double contrast(const unsigned char* a, const unsigned char* b) {
  const double x = luminance(a), y = luminance(b);
  return ((x > y ? x : y) + 0.05) / ((x > y ? y : x) + 0.05);
}

/* Whether pixels i and j show the same pair of colours over the two shots, in either order. */
static int same_pair(const unsigned char* a, const unsigned char* b, size_t i, size_t j) {
  return (memcmp(a + i * 3, a + j * 3, 3) == 0 && memcmp(b + i * 3, b + j * 3, 3) == 0) ||
         (memcmp(a + i * 3, b + j * 3, 3) == 0 && memcmp(b + i * 3, a + j * 3, 3) == 0);
}

/* The commonest colour among the marked pixels. */
static void commonest(const unsigned char* rgb, const unsigned char* marked, size_t n,
                      unsigned char out[3]) {
  unsigned* counts = calloc(1u << 24, sizeof(unsigned));
  unsigned best = 0;
  memset(out, 0, 3);
  for (size_t i = 0; i < n; ++i) {
    if (!marked[i]) continue;
    const unsigned char* p = rgb + i * 3;
    const unsigned key = (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    if (++counts[key] > best) {
      best = counts[key];
      memcpy(out, p, 3);
    }
  }
  free(counts);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: panel_contrast PLAIN.ppm NEGATIVE.ppm TEXT CORNER\n");
    return 2;
  }
  int w = 0, h = 0, w2 = 0, h2 = 0;
  unsigned char* plain = read_ppm(argv[1], &w, &h);
  unsigned char* negative = read_ppm(argv[2], &w2, &h2);
  if (w != w2 || h != h2) {
    fprintf(stderr, "panel_contrast: the shots differ in size\n");
    return 2;
  }
  const unsigned long hex = strtoul(argv[3], NULL, 16);
  const unsigned char text[3] = {hex >> 16 & 255, hex >> 8 & 255, hex & 255};
  const int corner = atoi(argv[4]);

  const size_t n = (size_t)w * h;
  unsigned char* through = calloc(n, 1);
  double desktop = 1;
  int at_x = 0, at_y = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int edge_x = x < corner || x >= w - corner;
      const int edge_y = y < corner || y >= h - corner;
      if (edge_x && edge_y) continue;
      const size_t i = (size_t)y * w + x;
      const unsigned char* a = plain + i * 3;
      const unsigned char* b = negative + i * 3;
      if (memcmp(a, b, 3) == 0) continue;
      through[i] = 1;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) continue;
      int even = 1;
      for (int dy = -1; dy <= 1 && even; ++dy) {
        for (int dx = -1; dx <= 1 && even; ++dx) {
          even = same_pair(plain, negative, i, (size_t)(y + dy) * w + (x + dx));
        }
      }
      if (!even) continue;
      const double c = contrast(a, b);
      if (c > desktop) desktop = c, at_x = x, at_y = y;
    }
  }
  size_t shown = 0;
  for (size_t i = 0; i < n; ++i) shown += through[i];
  if (shown == 0) memset(through, 1, n);
  unsigned char over_plain[3], over_negative[3];
  commonest(plain, through, n, over_plain);
  commonest(negative, through, n, over_negative);
  const double a = contrast(text, over_plain), b = contrast(text, over_negative);
  printf("desktop %.3f at %d,%d text %.2f panel %02x%02x%02x %02x%02x%02x\n", desktop, at_x, at_y,
         a < b ? a : b, over_plain[0], over_plain[1], over_plain[2], over_negative[0],
         over_negative[1], over_negative[2]);
  free(through);
  free(negative);
  free(plain);
  return 0;
}

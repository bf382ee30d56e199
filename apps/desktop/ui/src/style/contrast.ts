// Contrast as WCAG 2 defines it, and the colour a see-through layer shows over what is behind it:
// how the glass panel's texts are checked against a desktop showing through.
export type Rgb = readonly [number, number, number];

/** "#rgb" or "#rrggbb" as 0–255 channels. */
export function parseHex(hex: string): Rgb {
  const h = hex.replace(/^#/, "");
  const full = h.length === 3 ? [...h].map((c) => c + c).join("") : h;
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16)) as unknown as Rgb;
}

/** `top` covering `alpha` (0–1) of `below`, as the compositor blends them. */
export function over(top: Rgb, alpha: number, below: Rgb): Rgb {
  return top.map((c, i) => c * alpha + below[i] * (1 - alpha)) as unknown as Rgb;
}

function luminance(rgb: Rgb): number {
  const [r, g, b] = rgb.map((c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** From 1 (the same) to 21 (black on white). */
export function contrast(a: Rgb, b: Rgb): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

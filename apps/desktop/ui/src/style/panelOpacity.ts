// How much of the desktop the panel may let through. Where the compositor blurs what lies behind
// the window, the user's opacity setting holds as it is. Where it does not, the desktop shows
// through sharp, and a busy one (text on a page, a terminal) competes with the panel's own text:
// there the panel is at least as opaque as the contrast rule below asks.

export type Rgb = readonly [number, number, number];

/** Relative luminance of an sRGB colour (channels 0–255), as contrast ratios define it. */
export function luminance([r, g, b]: Rgb): number {
  const linear = (c: number) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The contrast ratio of two colours, from 1 (none) to 21 (black on white). */
export function contrast(a: Rgb, b: Rgb): number {
  const [x, y] = [luminance(a), luminance(b)];
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}

/** `top` at `alpha` over `under`, blended as compositors do: on the stored (gamma-encoded) values,
 * to whole steps of the screen's 8 bits. */
export function over(top: Rgb, alpha: number, under: Rgb): Rgb {
  return [0, 1, 2].map((i) => Math.round(alpha * top[i] + (1 - alpha) * under[i])) as unknown as Rgb;
}

export interface PanelColours {
  bg: Rgb; // the panel's background (--bg)
  text: Rgb; // its main text (--text)
}

export interface ContrastGoals {
  text: number; // the panel's text against the blended panel: at least this
  desktop: number; // the desktop's own text seen through the panel: below this
}

/** The panel's text stays easy to read; what lies behind it cannot be read at all. */
export const CONTRAST_GOALS: ContrastGoals = { text: 7, desktop: 1.3 };

/** The strongest see-through tint the page lays on the panel (scroll thumbs, chips and badges mix
 * a colour at 12–15 % with transparency): a light tint on a dark panel (a dark one on a light
 * panel) shifts what shows through to where the same step stands out more. */
export const MAX_TINT = 0.2;

/** --bg and --text of the two themes (tokens.css; a test keeps them equal). */
export const THEME_COLOURS: readonly PanelColours[] = [
  { bg: [0x0b, 0x0e, 0x14], text: [0xe6, 0xea, 0xf2] }, // dark
  { bg: [0xee, 0xf0, 0xf4], text: [0x16, 0x1a, 0x22] }, // light
];

const BLACK: Rgb = [0, 0, 0];
const WHITE: Rgb = [255, 255, 255];

/** Whether a panel of these colours at `opacity` (0–1) meets the goals over any desktop, bare and
 * under a tint of any colour up to MAX_TINT (black and white bound every colour's). The desktop's strongest text is black on
 * white: blended, its glyphs and its page lie furthest apart in luminance, which grows with every
 * channel. The panel's text fares worst over black or white, whichever pulls the panel towards
 * the text's luminance, or over a grey equal to it. */
export function meetsGoals(colours: PanelColours, opacity: number, goals: ContrastGoals): boolean {
  const overBlack = over(colours.bg, opacity, BLACK);
  const overWhite = over(colours.bg, opacity, WHITE);
  for (const tint of [BLACK, WHITE]) {
    for (let percent = 0; percent <= MAX_TINT * 100; percent++) {
      const share = percent / 100;
      const leak = contrast(over(tint, share, overBlack), over(tint, share, overWhite));
      if (leak >= goals.desktop) return false;
    }
  }
  const text = luminance(colours.text);
  const straddles = luminance(overBlack) <= text && text <= luminance(overWhite);
  if (straddles) return goals.text <= 1;
  return Math.min(contrast(colours.text, overBlack), contrast(colours.text, overWhite)) >= goals.text;
}

/** The least opacity, in whole percent, at which every theme's panel meets the goals over an
 * unblurred desktop; 100 when even that does not (an opaque panel shows nothing behind it). */
export function opacityFloor(
  themes: readonly PanelColours[] = THEME_COLOURS,
  goals: ContrastGoals = CONTRAST_GOALS,
): number {
  for (let percent = 0; percent < 100; percent++) {
    if (themes.every((colours) => meetsGoals(colours, percent / 100, goals))) return percent;
  }
  return 100;
}

const FLOOR = opacityFloor();

/** The panel's opacity in percent: the user's setting where the desktop behind is blurred, else
 * at least the floor. */
export function panelOpacity(setting: number, blurred: boolean, floor: number = FLOOR): number {
  return blurred ? setting : Math.max(setting, floor);
}

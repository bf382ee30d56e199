// Text conversions behind the suggested paste variants and the preview pane.

// The colour of a hex text as the paste variants read it: three digits are doubled, otherwise
// the first six characters count ("#ffcc00aa" is #ffcc00).
export function hexToRgb(text: string): [number, number, number] | null {
  let hex = text.trim().replace(/^#/, "");
  hex = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex.slice(0, 6);
  if (!/^[0-9a-fA-F]{6}$/.test(hex)) return null;
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

// The preview pane's reading: a full hex colour of 3, 4, 6 or 8 digits, short forms doubled.
export function previewRgb(text: string): [number, number, number] | null {
  const m = /^#?([0-9a-fA-F]+)$/.exec(text.trim());
  if (!m || ![3, 4, 6, 8].includes(m[1].length)) return null;
  const hex = m[1].length <= 4 ? [...m[1]].map((c) => c + c).join("") : m[1];
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

export function rgbText([r, g, b]: readonly number[]): string {
  return `rgb(${r}, ${g}, ${b})`;
}

export function hslText([r8, g8, b8]: readonly number[]): string {
  const [r, g, b] = [r8 / 255, g8 / 255, b8 / 255];
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  let h = 0;
  let s = 0;
  if (max !== min) {
    const d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
  }
  return `hsl(${Math.round(h)} ${Math.round(s * 100)}% ${Math.round(l * 100)}%)`;
}

export function tableRows(text: string): string[][] {
  return text
    .split(/\r?\n/)
    .filter((line) => line.trim() !== "")
    .map((line) => line.split("\t"));
}

export function markdownTable(text: string): string {
  const rows = tableRows(text);
  if (rows.length === 0) return text;
  const n = Math.max(...rows.map((r) => r.length));
  const line = (cells: readonly string[]) =>
    "| " + Array.from({ length: n }, (_, i) => (cells[i] ?? "").replace(/\|/g, "\\|")).join(" | ") + " |";
  return [line(rows[0]), line(Array(n).fill("---")), ...rows.slice(1).map(line)].join("\n");
}

export function csvText(text: string): string {
  const cell = (c: string) => (/[",\n;]/.test(c) ? `"${c.replace(/"/g, '""')}"` : c);
  return tableRows(text)
    .map((row) => row.map(cell).join(","))
    .join("\n");
}

export function looksLikeJson(text: string): boolean {
  return /^\s*[[{]/.test(text) && /[\]}]\s*$/.test(text);
}

export function containsLink(text: string): boolean {
  return /https?:\/\/\S/.test(text);
}

export function codeBlock(text: string): string {
  return "```\n" + text.replace(/[\r\n]+$/, "") + "\n```";
}

function withScheme(text: string): string {
  const t = text.trim();
  return t.startsWith("www.") ? `https://${t}` : t;
}

// The host of an address, or the text itself when it is not one.
export function urlHost(text: string): string {
  try {
    return new URL(withScheme(text)).host || text.trim();
  } catch {
    return text.trim();
  }
}

// The address to open for a link item, or null: only web and mail addresses are opened, so a
// copied "file:" or custom-scheme link can never start a program.
export function openableUrl(text: string): string | null {
  const candidate = withScheme(text);
  try {
    const url = new URL(candidate);
    return ["http:", "https:", "mailto:"].includes(url.protocol) ? candidate : null;
  } catch {
    return null;
  }
}

const IMAGE_FILE = /\.(png|jpe?g|webp|gif|bmp|tiff?)$/i;

export function isImageFile(path: string): boolean {
  return IMAGE_FILE.test(path);
}

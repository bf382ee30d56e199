// Colours by name: collections use "amber" (the accent) and the named tokens; item kinds their own.

export const COLLECTION_COLORS = ["amber", "mint", "violet", "info", "pink", "teal", "orange"] as const;
export type CollectionColor = (typeof COLLECTION_COLORS)[number];

/** What the options menu calls each colour: words of their own, so that the dictionary entry
 *  for a colour never meets a user's text that happens to be a token name such as "info". */
export const COLLECTION_COLOR_LABELS: Readonly<Record<CollectionColor, string>> = {
  amber: "Amber",
  mint: "Mint",
  violet: "Violet",
  info: "Blue",
  pink: "Pink",
  teal: "Teal",
  orange: "Orange",
};

/** The CSS colour of a collection colour name; an unknown name draws as the accent. */
export function collectionColor(name: string): string {
  if (name === "amber" || !(COLLECTION_COLORS as readonly string[]).includes(name)) return "var(--accent)";
  return `var(--${name})`;
}

/** The CSS colour of an item kind ("--k-text" and so on); unknown kinds are muted. */
export function kindColor(kind: string): string {
  return ["text", "rich", "url", "code", "color", "table", "image", "files"].includes(kind)
    ? `var(--k-${kind})`
    : "var(--muted)";
}

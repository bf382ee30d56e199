// Pure parts of the settings view: sections, choices and list edits.

export const SETTINGS_SECTIONS = ["General", "Privacy", "History", "AI", "About"] as const;
export type SettingsSection = (typeof SETTINGS_SECTIONS)[number];

/** The "after copying" choice: the peek style while the peek is on, else "off". */
export function afterCopyValue(peekOnCopy: boolean, peekStyle: string): "glass" | "card" | "off" {
  if (!peekOnCopy) return "off";
  return peekStyle === "card" ? "card" : "glass";
}

export function afterCopyChanges(choice: "glass" | "card" | "off"): { peekOnCopy: boolean; peekStyle?: string } {
  return choice === "off" ? { peekOnCopy: false } : { peekOnCopy: true, peekStyle: choice };
}

/** The list with `entry` (trimmed) appended, or null when it is empty or already there. */
export function withExcluded(list: readonly string[], entry: string): string[] | null {
  const name = entry.trim();
  if (name === "" || list.includes(name)) return null;
  return [...list, name];
}

export function withoutExcluded(list: readonly string[], entry: string): string[] {
  return list.filter((e) => e !== entry);
}

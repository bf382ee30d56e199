// Ranking the palette commands for a query.
import { PALETTE_GERMAN } from "../texts/paletteGerman";
import { PALETTE_COMMANDS, type PaletteCommand } from "./catalogue";
import { fuzzyScore } from "./fuzzy";

export interface PaletteHit {
  command: PaletteCommand;
  score: number;
  positions: number[];
  arg?: string;
}

/** German titles and subtitles; German keywords first, English keywords and title kept for matching. */
export function localizeCommand(command: PaletteCommand, language: string): PaletteCommand {
  const german = language === "de" ? PALETTE_GERMAN[command.id] : undefined;
  if (!german) return command;
  return {
    ...command,
    title: german.title,
    subtitle: german.subtitle,
    keywords: `${german.keywords} ${command.keywords} ${command.title}`,
  };
}

export interface SearchOptions {
  includePlanned?: boolean;
  lang?: string;
  limit?: number;
}

export function searchCommands(query: string, options: SearchOptions = {}): PaletteHit[] {
  const trimmed = query.trim();
  if (trimmed === "") return [];
  const { includePlanned = false, lang = "en", limit = 8 } = options;
  const words = trimmed.split(/\s+/u);
  const hits: Array<PaletteHit & { order: number }> = [];

  PALETTE_COMMANDS.forEach((entry, order) => {
    if (entry.status !== "available" && !(includePlanned && entry.status === "planned")) return;
    const command = localizeCommand(entry, lang);
    let text = trimmed;
    let arg: string | undefined;
    if (command.arg && words.length > 1 && command.arg.pattern.test(words[words.length - 1])) {
      arg = words[words.length - 1];
      text = words.slice(0, -1).join(" ");
    }
    const t = fuzzyScore(text, command.title);
    const k = fuzzyScore(text, `${command.title} ${command.keywords}`);
    let match: { score: number; positions: number[] } | null = null;
    if (t && (!k || t.score >= k.score - 8)) match = t;
    else if (k) match = { score: k.score - 8, positions: [] };
    if (!match || match.score <= 0) return;
    hits.push({
      command,
      score: match.score + (arg !== undefined ? 5 : 0),
      positions: t ? t.positions : [],
      ...(arg !== undefined ? { arg } : {}),
      order,
    });
  });

  hits.sort((a, b) => b.score - a.score || a.order - b.order);
  return hits.slice(0, limit).map(({ order: _order, ...hit }) => hit);
}

import { describe, expect, it } from "vitest";
import { PALETTE_GERMAN } from "../texts/paletteGerman";
import { PALETTE_COMMANDS } from "./catalogue";
import { fuzzyScore, isWordStart } from "./fuzzy";
import { localizeCommand, searchCommands } from "./search";

describe("fuzzyScore", () => {
  it.each([
    ["clean", "Clean Text", 142, [0, 1, 2, 3, 4]],
    ["clean", "Clean Text tidy whitespace format plain", 140, [0, 1, 2, 3, 4]],
    ["ct", "Clean Text", 31, [0, 6]],
    ["pdf", "Merge Images to PDF", 79, [16, 17, 18]],
  ])("%s against %s scores %i", (query, text, score, positions) => {
    expect(fuzzyScore(query, text)).toEqual({ score, positions });
  });

  it("no match, empty needle, and the fallback for length-changing case mapping", () => {
    expect(fuzzyScore("xyz", "Clean Text")).toBeNull();
    expect(fuzzyScore("  \t ", "anything")).toEqual({ score: 0, positions: [] });
    // "İ" lower-cases to two code points, so positions cannot be mapped.
    expect(fuzzyScore("stanbul", "İstanbul")).toEqual({ score: 10, positions: [] });
    expect(fuzzyScore("ankara", "İstanbul")).toBeNull();
  });

  it("counts positions in code points, not UTF-16 units", () => {
    expect(fuzzyScore("ab", "😀 ab")?.positions).toEqual([2, 3]);
  });

  it("strict matching prefers a nearby word start over an earlier letter inside a word", () => {
    // "t" inside "Pretty" comes first, but the word start "Text" is within 12 places.
    expect(fuzzyScore("pt", "Pretty Text")?.positions).toEqual([0, 7]);
    // Too far away: the first candidate is kept.
    expect(fuzzyScore("at", "a xxxxxxxxxxxxxxxxx Total")?.positions).toEqual([0, 20]);
  });

  it.each([
    [["a", "b"], 0, true],
    [[..."fooBar"], 3, true],
    [[..."foobar"], 3, false],
    [[..."a-b"], 2, true],
    [[..."ab1"], 2, false],
  ])("isWordStart(%j, %i) is %s", (chars, i, start) => {
    expect(isWordStart(chars, i)).toBe(start);
  });
});

describe("catalogue", () => {
  it("holds 40 entries with unique ids; only forms.open is planned, before view.actions", () => {
    expect(PALETTE_COMMANDS).toHaveLength(40);
    expect(new Set(PALETTE_COMMANDS.map((c) => c.id)).size).toBe(40);
    const planned = PALETTE_COMMANDS.filter((c) => c.status === "planned").map((c) => c.id);
    expect(planned).toEqual(["forms.open"]);
    const ids = PALETTE_COMMANDS.map((c) => c.id);
    expect(ids.indexOf("forms.open")).toBe(ids.indexOf("files.zip") + 1);
    expect(ids.indexOf("view.actions")).toBe(ids.indexOf("forms.open") + 1);
  });

  it("has German texts for every available command", () => {
    for (const c of PALETTE_COMMANDS.filter((c) => c.status === "available")) {
      expect(PALETTE_GERMAN[c.id], c.id).toBeDefined();
    }
  });
});

describe("searchCommands", () => {
  it("ranks by score, keeping catalogue order on ties, and honours the limit", () => {
    const hits = searchCommands("clean");
    expect(hits[0].command.id).toBe("text.clean");
    expect(hits[0].score).toBe(142);
    expect(hits[0].positions).toEqual([0, 1, 2, 3, 4]);
    const scores = hits.map((h) => h.score);
    expect([...scores].sort((a, b) => b - a)).toEqual(scores);
    expect(searchCommands("e", { limit: 4 })).toHaveLength(4);
    expect(searchCommands("e")).toHaveLength(8);
    expect(searchCommands("   ")).toEqual([]);
  });

  it("takes a trailing size as the resize argument, raising the score by 5", () => {
    const [hit] = searchCommands("resize 1920");
    expect(hit.command.id).toBe("images.resize");
    expect(hit.arg).toBe("1920");
    const plain = searchCommands("resize").find((h) => h.command.id === "images.resize");
    expect(hit.score).toBe((plain?.score ?? 0) + 5);
    // One digit is no argument: it is matched as text.
    const seven = searchCommands("resize 7").find((h) => h.command.id === "images.resize");
    expect(seven?.arg).toBeUndefined();
  });

  it("a keyword-only match counts 8 less and marks no title letters", () => {
    const hit = searchCommands("incognito").find((h) => h.command.id === "clipboard.pause");
    const k = fuzzyScore("incognito", "Pause Clipboard History privacy stop incognito");
    expect(hit?.score).toBe((k?.score ?? 0) - 8);
    expect(hit?.positions).toEqual([]);
  });

  it("never offers the planned entry unless asked", () => {
    for (const q of ["form", "form assistant", "fill forms records"]) {
      expect(searchCommands(q, { limit: 40 }).some((h) => h.command.id === "forms.open")).toBe(false);
    }
    expect(searchCommands("form assistant", { includePlanned: true })[0].command.id).toBe("forms.open");
  });

  it("finds commands by German and English words on a German page", () => {
    expect(searchCommands("Bilder komprimieren", { lang: "de" })[0].command.id).toBe("images.compress");
    const english = searchCommands("compress", { lang: "de" }).find((h) => h.command.id === "images.compress");
    expect(english?.command.title).toBe("Bilder komprimieren");
  });
});

describe("localizeCommand", () => {
  it("German: texts replaced, English keywords and title kept for matching; other languages unchanged", () => {
    const clean = PALETTE_COMMANDS.find((c) => c.id === "text.clean");
    if (!clean) throw new Error("missing");
    expect(localizeCommand(clean, "de")).toMatchObject({
      title: "Text bereinigen",
      keywords: "bereinigen säubern aufräumen leerzeichen tidy whitespace format plain Clean Text",
    });
    expect(localizeCommand(clean, "en")).toBe(clean);
    const planned = PALETTE_COMMANDS.find((c) => c.id === "forms.open");
    if (!planned) throw new Error("missing");
    expect(localizeCommand(planned, "de")).toBe(planned);
  });
});

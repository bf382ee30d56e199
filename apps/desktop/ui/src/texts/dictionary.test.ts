// The German dictionary against the code: every text the page passes to tr/trPlural has a German
// entry with the same placeholders, and every native text is produced by the native side.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { VIEWS } from "../app/views";
import { KIND_LABELS } from "../lib/format";
import { PALETTE_COMMANDS } from "../palette/catalogue";
import { COLLECTION_COLOR_LABELS } from "../style/colors";
import { GERMAN } from "./de";
import { NATIVE } from "./de/native";

const SRC = resolve(__dirname, "..");
const REPO = resolve(SRC, "../../../..");

function files(dir: string, test: (name: string) => boolean): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === "node_modules" || name === "build" ? [] : files(path, test);
    return test(name) ? [path] : [];
  });
}

const STRING = String.raw`"(?:[^"\\\n]|\\.)*"`;
const TR_CALL = new RegExp(String.raw`\btr\(\s*(${STRING})`, "g");
const TR_PLURAL = new RegExp(String.raw`\btrPlural\(\s*[^,()]+(?:\([^()]*\))?,\s*(${STRING})\s*,\s*(${STRING})`, "g");

/** Every literal text the page's own code passes to tr and trPlural. */
function textsInCode(): Map<string, string> {
  const found = new Map<string, string>();
  for (const file of files(SRC, (n) => /\.tsx?$/.test(n) && !/\.test\.tsx?$/.test(n))) {
    const code = readFileSync(file, "utf8");
    for (const m of code.matchAll(TR_CALL)) found.set(JSON.parse(m[1]) as string, file);
    for (const m of code.matchAll(TR_PLURAL)) {
      found.set(JSON.parse(m[1]) as string, file);
      found.set(JSON.parse(m[2]) as string, file);
    }
  }
  return found;
}

const placeholders = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

describe("the German dictionary", () => {
  it("has an entry for every text the code translates", () => {
    const texts = textsInCode();
    expect(texts.size).toBeGreaterThan(10);
    const missing = [...texts].filter(([text]) => GERMAN[text] === undefined).map(([t, f]) => `${t}  (${f})`);
    expect(missing).toEqual([]);
  });

  it("has entries for texts shown through tables (views, kinds, palette groups, collection colours)", () => {
    const tables = [
      ...VIEWS.map((v) => v.label),
      ...Object.values(COLLECTION_COLOR_LABELS),
      ...Object.values(KIND_LABELS),
      ...new Set(PALETTE_COMMANDS.map((c) => c.group)),
    ];
    expect(tables.filter((t) => GERMAN[t] === undefined)).toEqual([]);
  });

  it("keeps every placeholder of the English text, in whatever order German needs", () => {
    const wrong = Object.entries(GERMAN).filter(([en, de]) => placeholders(en).join() !== placeholders(de).join());
    expect(wrong).toEqual([]);
  });

  it("defines each English text in one area file only", () => {
    const areas = import.meta.glob<Record<string, Readonly<Record<string, string>>>>("./de/*.ts", { eager: true });
    const owner = new Map<string, string>();
    const twice: string[] = [];
    for (const [file, module] of Object.entries(areas)) {
      if (file.endsWith("index.ts")) continue;
      for (const table of Object.values(module)) {
        for (const key of Object.keys(table)) {
          if (owner.has(key)) twice.push(`${key}: ${owner.get(key)} and ${file}`);
          owner.set(key, file);
        }
      }
    }
    expect(twice).toEqual([]);
    expect(owner.size).toBe(Object.keys(GERMAN).length);
  });
});

// A count followed by its unit ("{n} entries") reads wrong for one: such texts go through trPlural,
// which picks the singular text for exactly one. These are shown only for counts above one.
const NEVER_ONE = new Set([
  "{n} entries", // the action menu's title for several entries; the history limits 200 to 5000
  "{n} days", // the retention choices 7, 30 and 90
  "Delete {n} Entries", // the menu entry for several entries
  "Delete {n} entries from the history?", // asked only above DELETE_WITHOUT_ASKING
]);

describe("counts", () => {
  it("a count with a unit is never passed to tr alone", () => {
    const counted = /\{[A-Za-z]+\} (?:unsafe )?[A-Za-z]+s\b/;
    const code = files(SRC, (n) => /\.tsx?$/.test(n) && !/\.test\.tsx?$/.test(n)).map((f) => readFileSync(f, "utf8"));
    const plain = code.flatMap((c) => [...c.matchAll(TR_CALL)].map((m) => JSON.parse(m[1]) as string));
    expect(plain.filter((t) => counted.test(t) && !NEVER_ONE.has(t))).toEqual([]);
  });
});

/** String literals of the native sources, adjacent pieces joined, escapes decoded. */
function nativeLiterals(): Set<string> {
  const out = new Set<string>();
  const dirs = [join(REPO, "apps/desktop/native"), join(REPO, "libs")].filter((d) => {
    try {
      return statSync(d).isDirectory();
    } catch {
      return false;
    }
  });
  const run = new RegExp(String.raw`${STRING}(?:\s*${STRING})*`, "g");
  for (const dir of dirs) {
    for (const file of files(dir, (n) => /\.(cpp|hpp)$/.test(n) && !/_test\.cpp$/.test(n))) {
      for (const m of readFileSync(file, "utf8").matchAll(run)) {
        const pieces = m[0].match(new RegExp(STRING, "g")) ?? [];
        try {
          out.add(pieces.map((p) => JSON.parse(p) as string).join(""));
        } catch {
          // Not a JSON-compatible literal (octal escapes and the like): no message of ours.
        }
      }
    }
  }
  return out;
}

describe("native texts", () => {
  const listed: string[] = JSON.parse(readFileSync(join(SRC, "texts/de/native-texts.json"), "utf8"));

  it("every text the native side lists has a German entry", () => {
    expect(listed.length).toBeGreaterThan(50);
    expect(listed.filter((t) => GERMAN[t] === undefined)).toEqual([]);
  });

  it("every native entry of the dictionary is produced by the native side letter for letter", () => {
    const literals = nativeLiterals();
    expect(literals.size).toBeGreaterThan(100);
    const known = new Set([...listed, ...literals]);
    expect(Object.keys(NATIVE).filter((t) => !known.has(t))).toEqual([]);
  });

  it("no native text names macOS things", () => {
    const mac = /⌘|⌥|Option|System Settings|Finder|Mac\b|Keychain/;
    expect(Object.entries(NATIVE).filter(([en, de]) => mac.test(en) || mac.test(de))).toEqual([]);
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { GERMAN_PATTERNS } from "./patterns";
import { getLanguage, localeTag, onLanguageChange, resolveLanguage, setLanguage, systemLanguage } from "./language";
import { fillPlaceholders, tr, trMessage, trPlural } from "./translate";

afterEach(() => setLanguage("en"));

describe("fillPlaceholders and tr", () => {
  it.each([
    ["{n} selected", { n: 3 }, "3 selected"],
    ["{n} selected", undefined, "{n} selected"],
    ["{a} and {b}", { a: "x" }, "x and {b}"],
    ["{n}{n}", { n: 0 }, "00"],
    ["$1 {name}", { name: "$&" }, "$1 $&"],
  ])("fills %s with %o", (text, values, out) => {
    expect(fillPlaceholders(text, values)).toBe(out);
  });

  it("translates known texts on a German page and keeps unknown ones", () => {
    expect(tr("{n} min ago", { n: 3 })).toBe("3 min ago");
    setLanguage("de");
    expect(tr("{n} min ago", { n: 3 })).toBe("vor 3 Min.");
    expect(tr("Something went wrong.")).toBe("Etwas ist schiefgelaufen.");
    expect(tr("Not in the dictionary {x}", { x: 1 })).toBe("Not in the dictionary 1");
    // Inherited object members are no dictionary entries.
    expect(tr("constructor")).toBe("constructor");
  });

  it("trPlural picks the singular only for exactly one and passes n", () => {
    const f = (n: number) => trPlural(n, "{n} image added", "{n} images added");
    expect([f(1), f(0), f(2)]).toEqual(["1 image added", "0 images added", "2 images added"]);
    expect(trPlural(2, "{n} of {total}", "{n} of {total}", { total: 5 })).toBe("2 of 5");
    // A count written with digit grouping still chooses by its value.
    expect(trPlural(1000, "{n} entry", "{n} entries", { n: "1,000" })).toBe("1,000 entries");
    expect(trPlural(1, "{n} entry", "{n} entries", { n: "1" })).toBe("1 entry");
  });
});

describe("trMessage", () => {
  it("is the identity on an English page", () => {
    expect(trMessage("The stack is empty.")).toBe("The stack is empty.");
  });

  it.each([
    ["The stack is empty.", "Der Stapel ist leer."],
    ["Fill in “Host” first.", "Erst „Host“ ausfüllen."],
    [
      "Shortcut could not be registered (Ctrl+Shift+V is taken). It may be used by another app.",
      "Der Kurzbefehl ließ sich nicht registrieren (Ctrl+Shift+V is taken). Vielleicht nutzt ihn eine andere App.",
    ],
    ["Launch at login could not be changed: read-only", "Start beim Anmelden ließ sich nicht ändern: read-only"],
    ["Claude API error 529: overloaded", "Fehler der Claude-API 529: overloaded"],
    ["Claude API error x: overloaded", "Claude API error x: overloaded"],
    ["Could not reach the Claude API: timeout", "Die Claude-API ist nicht erreichbar: timeout"],
    ["Unexpected answer from the Claude API: no text", "Unerwartete Antwort der Claude-API: no text"],
    [
      "Claude’s answer could not be used (no JSON). Try rephrasing.",
      "Claudes Antwort war nicht verwendbar (no JSON). Formulier es anders.",
    ],
    [
      "could not save the key in the keychain: locked",
      "Der Schlüssel ließ sich nicht im Schlüsselbund speichern: locked",
    ],
    // Patterns match whole messages only.
    ["Note: Claude API error 500: x", "Note: Claude API error 500: x"],
    ["Some other failure", "Some other failure"],
  ])("German: %s", (message, german) => {
    setLanguage("de");
    expect(trMessage(message)).toBe(german);
  });

  it("keeps $ signs of the captured part literally and spans line breaks", () => {
    setLanguage("de");
    expect(trMessage("Could not reach the Claude API: a\nb $1")).toBe("Die Claude-API ist nicht erreichbar: a\nb $1");
    expect(GERMAN_PATTERNS).toHaveLength(8);
  });
});

describe("language", () => {
  it.each([
    [["de-AT", "en"], "de"],
    [["fr-FR"], "en"],
    [["DE"], "de"],
    [[], "en"],
  ])("system language of %j is %s", (languages, language) => {
    expect(systemLanguage(languages, undefined)).toBe(language);
  });

  it("resolves settings: de and en stay, anything else follows the system", () => {
    expect(resolveLanguage("de")).toBe("de");
    expect(resolveLanguage("en")).toBe("en");
    expect(resolveLanguage("system")).toBe(systemLanguage());
  });

  it("setLanguage stores, marks the root, tells subscribers only on a change, and survives a broken storage", () => {
    const seen: string[] = [];
    const off = onLanguageChange((l) => seen.push(l));
    setLanguage("de");
    setLanguage("de");
    expect(window.localStorage.getItem("vorlix-lang")).toBe("de");
    expect(document.documentElement.lang).toBe("de");
    expect(localeTag()).toBe("de-DE");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    setLanguage("en");
    off();
    setLanguage("de");
    expect(seen).toEqual(["de", "en"]);
    expect(getLanguage()).toBe("de");
  });
});

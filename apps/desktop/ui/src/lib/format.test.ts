import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../texts";
import {
  baseName,
  dirName,
  excerpt,
  extensionOf,
  showBidiControls,
  formatBytes,
  formatSavings,
  formatShortcut,
  kindLabel,
  relativeTime,
  withMod,
} from "./format";

afterEach(() => setLanguage("en"));

describe("formatShortcut", () => {
  it.each([
    ["CommandOrControl+Shift+V", "Ctrl+Shift+V"],
    ["CmdOrCtrl+Alt+V", "Ctrl+Alt+V"],
    ["Super+Space", "Super+Space"],
    ["Control+Option+KeyK", "Ctrl+Alt+K"],
    ["cmd+Digit1", "Super+1"],
    ["", "—"],
  ])("%s -> %s", (accel, text) => {
    expect(formatShortcut(accel)).toBe(text);
  });

  it("hints use Ctrl, never Mac symbols", () => {
    expect(withMod("3")).toBe("Ctrl+3");
    expect(formatShortcut("Command+Option+Shift+V")).not.toMatch(/[⌘⌥⇧⌃]|Option/);
  });
});

describe("sizes and savings", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [10000, "9.8 KB"],
    [100000, "98 KB"],
    [1048576, "1.0 MB"],
    [1024 ** 3, "1.00 GB"],
  ])("formatBytes(%i) = %s", (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });

  it.each([
    [1000, 250, "−75%"],
    [1000, 1200, "+20%"],
    [0, 5, ""],
    [1000, 1000, "−0%"],
  ])("formatSavings(%i, %i) = %s", (before, after, text) => {
    expect(formatSavings(before, after)).toBe(text);
  });
});

describe("relativeTime", () => {
  const now = Date.UTC(2026, 11, 16, 12, 0, 0);
  it.each([
    [44, "just now", "gerade eben"],
    [90, "2 min ago", "vor 2 Min."],
    [3 * 3600, "3 h ago", "vor 3 Std."],
    [2 * 86400, "2 d ago", "vor 2 T."],
    [-30, "just now", "gerade eben"],
  ])("%i s ago", (seconds, en, de) => {
    expect(relativeTime(now - seconds * 1000, now)).toBe(en);
    setLanguage("de");
    expect(relativeTime(now - seconds * 1000, now)).toBe(de);
  });

  it("older than a week gives the date in the page's locale", () => {
    const then = Date.UTC(2026, 11, 8, 12);
    expect(relativeTime(then, now)).toBe("Dec 8, 2026");
    setLanguage("de");
    expect(relativeTime(then, now)).toBe("8. Dez. 2026");
  });
});

describe("kinds and paths", () => {
  it("kind labels are translated; unknown kinds show raw", () => {
    expect(kindLabel("rich")).toBe("Formatted text");
    setLanguage("de");
    expect(kindLabel("files")).toBe("Dateien");
    expect(kindLabel("blob")).toBe("blob");
    expect(kindLabel("toString")).toBe("toString");
  });

  it.each([
    ["/home/a/photo.JPG", "photo.JPG", "/home/a", "jpg"],
    ["C:\\x\\y.tar.gz", "y.tar.gz", "C:\\x", "gz"],
    ["/home/a/.bashrc", ".bashrc", "/home/a", "bashrc"],
    ["README", "README", "", ""],
  ])("%s", (path, base, dir, ext) => {
    expect([baseName(path), dirName(path), extensionOf(path)]).toEqual([base, dir, ext]);
  });

  it.each([
    ["photo\u202egnp.exe", "photo⟨U+202E⟩gnp.exe"],
    ["\u2067pass\u2069word\u200f", "⟨U+2067⟩pass⟨U+2069⟩word⟨U+200F⟩"],
    ["a\u061cb\u202a\u202c", "a⟨U+061C⟩b⟨U+202A⟩⟨U+202C⟩"],
    // Right-to-left letters and joiners are text, not controls.
    ["שלום\u200d.txt", "שלום\u200d.txt"],
  ])("direction controls in %j are written out", (name, shown) => {
    expect(showBidiControls(name)).toBe(shown);
  });
});

describe("excerpt", () => {
  it.each([
    ["short", 10, "short"],
    ["exactly10!", 10, "exactly10!"],
    ["eleven char", 10, "eleven cha…"],
    ["abc😀def", 4, "abc…"], // the emoji's pair is not cut in half
    ["abc😀def", 5, "abc😀…"],
  ])("%j at %i", (text, limit, want) => expect(excerpt(text, limit)).toBe(want));
});

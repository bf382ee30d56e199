import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../texts";
import {
  baseName, dirName, extensionOf, formatBytes, formatSavings, formatShortcut, isMac, kindLabel, modifierNames,
  relativeTime, withMod,
} from "./format";

afterEach(() => setLanguage("en"));

describe("formatShortcut", () => {
  it.each([
    ["CommandOrControl+Shift+V", "Ctrl+Shift+V", "⌘⇧V"],
    ["CmdOrCtrl+Alt+V", "Ctrl+Alt+V", "⌘⌥V"],
    ["Super+Space", "Win+Space", "⌘Space"],
    ["Control+Option+KeyK", "Ctrl+Alt+K", "⌃⌥K"],
    ["Ctrl+Digit1", "Ctrl+1", "⌃1"],
    ["", "—", "—"],
  ])("%s -> %s (Linux), %s (Mac)", (accel, linux, mac) => {
    expect(formatShortcut(accel, false)).toBe(linux);
    expect(formatShortcut(accel, true)).toBe(mac);
  });

  it("Linux names everywhere off the Mac: never ⌘ or Option", () => {
    expect(isMac({ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" })).toBe(false);
    expect(isMac({ platform: "MacIntel" })).toBe(true);
    expect(modifierNames(false)).toEqual({ mod: "Ctrl", alt: "Alt", shift: "Shift" });
    expect(withMod("3", "Ctrl")).toBe("Ctrl+3");
    expect(withMod("3", "⌘")).toBe("⌘3");
  });
});

describe("sizes and savings", () => {
  it.each([
    [0, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [10000, "9.8 KB"], [100000, "98 KB"],
    [1048576, "1.0 MB"], [1024 ** 3, "1.00 GB"],
  ])("formatBytes(%i) = %s", (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });

  it.each([
    [1000, 250, "−75%"], [1000, 1200, "+20%"], [0, 5, ""], [1000, 1000, "−0%"],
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
});

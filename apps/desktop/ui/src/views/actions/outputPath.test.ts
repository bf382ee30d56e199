import { describe, expect, it } from "vitest";
import { joinSubfolder, splitOutputPath, standardFolderList } from "./outputPath";

const folders = standardFolderList({
  desktop: "/home/ann/Desktop/",
  downloads: "/home/ann/Downloads",
  documents: null,
  pictures: "C:\\Users\\ann\\Pictures\\",
});

describe("standard folders", () => {
  it("keeps the display order, drops missing ones and trailing separators", () => {
    expect(folders.map((f) => [f.id, f.path])).toEqual([
      ["desktop", "/home/ann/Desktop"],
      ["downloads", "/home/ann/Downloads"],
      ["pictures", "C:\\Users\\ann\\Pictures"],
    ]);
  });
});

describe("splitOutputPath", () => {
  it.each([
    ["a standard folder itself", "/home/ann/Desktop", "desktop", "/home/ann/Desktop", null],
    ["one sub-folder", "/home/ann/Desktop/Review", "desktop", "/home/ann/Desktop", "Review"],
    ["a backslash sub-folder", "C:\\Users\\ann\\Pictures\\Small", "pictures", "C:\\Users\\ann\\Pictures", "Small"],
    ["two levels down", "/home/ann/Desktop/a/b", null, "/home/ann/Desktop/a/b", null],
    ["a name that only starts alike", "/home/ann/Desktop2", null, "/home/ann/Desktop2", null],
    ["a folder of its own", "/srv/out", null, "/srv/out", null],
    ["a trailing separator only", "/home/ann/Desktop/", null, "/home/ann/Desktop/", null],
  ])("%s", (_, value, standard, folder, sub) => {
    const split = splitOutputPath(value, folders);
    expect(split.standard?.id ?? null).toBe(standard);
    expect(split.folder).toBe(folder);
    expect(split.sub).toBe(sub);
  });

  it("gives nothing for no value", () => {
    expect(splitOutputPath(null, folders)).toEqual({ folder: null, standard: null, sub: null });
  });
});

describe("joinSubfolder", () => {
  it.each([
    ["/home/ann/Desktop", "Review", "/home/ann/Desktop/Review"],
    ["/home/ann/Desktop", "  a/b\\c:d  ", "/home/ann/Desktop/a-b-c-d"],
    ["C:\\Users\\ann", "Out", "C:\\Users\\ann\\Out"],
    ["/home/ann", "   ", "/home/ann"],
    ["/home/ann", "", "/home/ann"],
    ["/home/ann", "..", "/home/ann"],
    ["/home/ann", " . ", "/home/ann"],
    ["/home/ann", "../..", "/home/ann/..-.."],
    ["/home/ann", "...", "/home/ann/..."],
  ])("%s + %j", (folder, name, expected) => {
    expect(joinSubfolder(folder, name)).toBe(expected);
  });

  it("joins back what it split", () => {
    const joined = joinSubfolder("/home/ann/Downloads", "Shots");
    expect(splitOutputPath(joined, folders)).toMatchObject({ folder: "/home/ann/Downloads", sub: "Shots" });
  });
});

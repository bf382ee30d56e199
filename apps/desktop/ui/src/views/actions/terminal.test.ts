import { describe, expect, it } from "vitest";
import { setLanguage } from "../../texts";
import {
  filterCommands,
  NO_RUNS,
  outputStatus,
  parseTags,
  placeholderNames,
  previewLine,
  runEnded,
  runStarted,
  selectionChanged,
  type ShellOutput,
  type TerminalCommand,
} from "./terminal";

const out = (code: number | null, timedOut = false): ShellOutput => ({
  stdout: "x",
  stderr: "",
  code,
  durationMs: 3,
  timedOut,
});

describe("placeholders", () => {
  it("finds each name once, in order, with spaces inside the braces allowed", () => {
    expect(placeholderNames("cp {{ src }} {{dest}} && ls {{src}} {{}} {{a{b}}")).toEqual(["src", "dest"]);
  });

  it("fills every place of a name and leaves blank values visible", () => {
    expect(previewLine("ssh {{host}} -p {{port}}; ping {{ host }}", { host: " box ", port: "   " })).toBe(
      "ssh box -p {{port}}; ping box",
    );
  });
});

describe("search", () => {
  const list: TerminalCommand[] = [
    {
      id: "a",
      title: "Disk usage",
      command: "du -sh",
      description: "",
      cwd: "",
      tags: ["disk"],
      createdAt: 0,
      lastRun: null,
    },
    {
      id: "b",
      title: "Git status",
      command: "git status",
      description: "Show changes",
      cwd: "",
      tags: [],
      createdAt: 0,
      lastRun: null,
    },
  ];
  it.each([
    ["", ["a", "b"]],
    ["  GIT ", ["b"]],
    ["changes", ["b"]],
    ["disk", ["a"]],
    ["nothing", []],
  ])("%j", (search, ids) => {
    expect(filterCommands(list, search).map((c) => c.id)).toEqual(ids);
  });
});

describe("editor and output texts", () => {
  it("keeps only non-empty trimmed tags", () => {
    expect(parseTags(" web, ,deploy ,, ")).toEqual(["web", "deploy"]);
  });

  it.each([
    [out(0), "Finished"],
    [out(2), "Exit code 2"],
    [out(null), "Exit code –"],
    [out(null, true), "Timed out"],
  ])("status %#", (output, text) => {
    setLanguage("en");
    expect(outputStatus(output)).toBe(text);
  });
});

describe("runs by command id", () => {
  it("shows a late answer under the command that produced it", () => {
    let runs = runStarted(NO_RUNS, "a");
    runs = selectionChanged(runs, "a"); // the user moved on to "b"
    expect(runs.running).toBe("a");
    runs = runEnded(runs, "a", out(0));
    expect(runs.running).toBeNull();
    expect(runs.outputs.a?.code).toBe(0);
    expect(runs.outputs.b).toBeUndefined();
    runs = selectionChanged(runs, "b"); // back to "a": its answer is still there
    expect(runs.outputs.a?.code).toBe(0);
    expect(selectionChanged(runs, "a").outputs.a).toBeUndefined();
  });

  it("a failed run keeps no output and ends the run", () => {
    const runs = runEnded(runStarted({ running: null, outputs: { a: out(1) } }, "a"), "a", null);
    expect(runs).toEqual({ running: null, outputs: {} });
  });
});

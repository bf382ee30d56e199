import { describe, expect, it } from "vitest";
import { setLanguage } from "../../texts";
import { progressFraction, readProgress } from "./runTypes";
import {
  clampNumber,
  duplicateOf,
  flowStepLabel,
  moveStep,
  newWorkflowTemplate,
  pendingNames,
  removeStep,
  replaceStep,
  runKey,
  sourceHint,
  targetKbValue,
  type FlowStep,
} from "./workflows";

setLanguage("en");

describe("flowStepLabel", () => {
  it.each<[FlowStep, string]>([
    [
      { type: "image", source: "previous", maxWidth: 1600, maxHeight: 0, format: "jpeg", targetKb: 200 },
      "Image version max 1600×∞ → JPG ≤200 KB",
    ],
    [{ type: "image", source: "previous", maxWidth: 0, maxHeight: 0, format: "keep", targetKb: null }, "Image version"],
    [{ type: "image", source: "previous", format: "webp" }, "Image version → WEBP"],
    [{ type: "pdf", source: "previous", name: "Preview" }, "PDF “Preview”"],
    [{ type: "copyTo", source: "all", folder: "" }, "Copy to …"],
    [{ type: "shell", source: "previous", command: "echo a\necho b" }, "Run: echo a"],
  ])("%j", (step, label) => {
    expect(flowStepLabel(step)).toBe(label);
  });

  it("names the source of each step", () => {
    const step = (source: string): FlowStep => ({ type: "zip", source });
    expect([
      sourceHint(step("previous"), 0),
      sourceHint(step("previous"), 1),
      sourceHint(step("input"), 0),
      sourceHint(step("all"), 2),
    ]).toEqual([
      "Uses the files you dropped",
      "Uses the result of the step before",
      "Uses the original files you dropped",
      "Uses everything the workflow produced so far",
    ]);
  });
});

describe("step list editing", () => {
  const steps = ["a", "b", "c"];
  it("moves, replaces and removes without touching the original", () => {
    expect(moveStep(steps, 0, 1)).toEqual(["b", "a", "c"]);
    expect(moveStep(steps, 2, -1)).toEqual(["a", "c", "b"]);
    expect(moveStep(steps, 0, -1)).toEqual(steps);
    expect(moveStep(steps, 2, 1)).toEqual(steps);
    expect(replaceStep(steps, 1, "x")).toEqual(["a", "x", "c"]);
    expect(removeStep(steps, 0)).toEqual(["b", "c"]);
    expect(steps).toEqual(["a", "b", "c"]);
  });

  it.each([
    ["250", 100],
    ["0", 1],
    ["abc", 1],
    ["", 1],
    ["55", 55],
  ])("quality %j -> %d", (raw, value) => {
    expect(clampNumber(raw, 1, 100, 1)).toBe(value);
  });

  it.each([
    ["", null],
    ["  ", null],
    ["0", 1],
    ["300", 300],
    ["x", 1],
  ])("target size %j -> %j", (raw, value) => {
    expect(targetKbValue(raw)).toBe(value);
  });

  it("a duplicate is the user's own, unsaved, named as a copy, and deep", () => {
    const built = { ...newWorkflowTemplate(), id: "wf-web", builtin: true, name: "Web" };
    const copy = duplicateOf(built);
    expect([copy.id, copy.builtin, copy.name]).toEqual(["", false, "Web copy"]);
    (copy.steps[0] as FlowStep).source = "all";
    expect(built.steps[0].source).toBe("input");
    expect([runKey(copy), runKey(built)]).toEqual(["draft", "wf-web"]);
  });
});

describe("progress and pending files", () => {
  it("reads progress payloads and fills to done ÷ max(1, total)", () => {
    expect(readProgress({ done: 1, total: 4, current: "/a.png" })).toEqual({ done: 1, total: 4, current: "/a.png" });
    expect(readProgress({ done: "1" })).toBeNull();
    expect(readProgress(null)).toBeNull();
    expect(progressFraction({ done: 1, total: 4, current: "" })).toBe(0.25);
    expect(progressFraction({ done: 0, total: 0, current: "" })).toBe(0);
    expect(progressFraction({ done: 5, total: 3, current: "" })).toBe(1);
  });

  it("names the first three pending files", () => {
    const base = (p: string) => p.split("/").pop() ?? p;
    expect(pendingNames(["/x/a", "/x/b"], base)).toBe("a, b");
    expect(pendingNames(["/a", "/b", "/c", "/d"], base)).toBe("a, b, c …");
  });
});

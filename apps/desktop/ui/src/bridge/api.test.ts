import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";

const sent = vi.hoisted(() => [] as Array<[string, unknown]>);
vi.mock("./index", () => ({
  callCommand: (name: string, args?: unknown) => {
    sent.push([name, args]);
    return Promise.resolve(null);
  },
}));

import { api } from "./api";

beforeEach(() => {
  sent.length = 0;
});

describe("api", () => {
  it("every member sends a command the native command table serves", () => {
    const table = readFileSync(resolve(__dirname, "../../../native/commands/command_table.cpp"), "utf8");
    const names = new Set([...table.matchAll(/"([a-z_]+)"/g)].map((m) => m[1]));
    for (const member of Object.values(api) as Array<(...a: unknown[]) => unknown>) member("x", "y", "z", "w");
    expect(sent).toHaveLength(Object.keys(api).length);
    expect(sent.map(([name]) => name).filter((n) => !names.has(n))).toEqual([]);
  });

  it("fills defaults and wraps arguments as the commands read them", () => {
    api.copy(3);
    api.collectionCreate("Work");
    api.dropletDelete("d1");
    api.workflowRun(["/a.png"]);
    api.imagesProcess([1, 2], { format: "webp" }, null, "-web");
    api.stats();
    expect(sent).toEqual([
      ["item_copy", { id: 3, plain: false }],
      ["collection_create", { name: "Work", icon: "folder", color: "amber" }],
      ["droplet_delete", { id: "d1", remove: false }],
      ["workflow_run", { id: null, draft: null, paths: ["/a.png"] }],
      ["images_process", { job: { ids: [1, 2], options: { format: "webp" }, outDir: null, suffix: "-web" } }],
      ["history_stats", undefined],
    ]);
  });
});

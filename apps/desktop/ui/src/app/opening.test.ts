import { describe, expect, it } from "vitest";
import type { ShellInfo } from "../bridge";
import { opensVisibly } from "./opening";

const desktop = (transparent: boolean) =>
  ({ window: "main", transport: "webkit", imageBase: "", transparent }) as ShellInfo;

describe("opensVisibly", () => {
  it.each([
    ["the browser preview", null, false, true],
    ["an opaque palette (no compositor)", desktop(false), false, true],
    ["the see-through palette, shown once caught up", desktop(true), false, false],
    ["the island's full interface", desktop(false), true, false],
  ] as const)("%s", (_, shell, island, plays) => {
    expect(opensVisibly(shell, island)).toBe(plays);
  });
});

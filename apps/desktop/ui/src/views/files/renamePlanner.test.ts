import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RenamePlanner, type PlannerState } from "./renamePlanner";
import type { PlanEntry, RenameRule } from "./renameRule";

const append = (text: string): RenameRule => ({ kind: "append", text });

describe("RenamePlanner", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    const requests: { rule: RenameRule; resolve: (p: PlanEntry[]) => void; reject: (e: unknown) => void }[] = [];
    const states: PlannerState[] = [];
    const planner = new RenamePlanner(
      (_paths, rule) => new Promise((resolve, reject) => requests.push({ rule, resolve, reject })),
      (s) => states.push(s),
    );
    return { planner, requests, states };
  }
  const planTo = (to: string): PlanEntry[] => [{ from: "/t/a.txt", to, problem: null }];

  it("asks once, 120 ms after the last change, and not again for the same inputs", async () => {
    const { planner, requests } = setup();
    planner.update(["/t/a.txt"], append("1"));
    vi.advanceTimersByTime(100);
    planner.update(["/t/a.txt"], append("12"));
    planner.update(["/t/a.txt"], append("12"));
    vi.advanceTimersByTime(119);
    expect(requests).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(requests.map((r) => r.rule)).toEqual([append("12")]);
  });

  it("applies only the plan that answers the current inputs", async () => {
    const { planner, requests } = setup();
    planner.update(["/t/a.txt"], append("1"));
    vi.advanceTimersByTime(120);
    planner.update(["/t/a.txt"], append("2"));
    // the older plan arrives while the newer one is still waiting
    requests[0].resolve(planTo("/t/a1.txt"));
    await vi.runOnlyPendingTimersAsync();
    expect(planner.applicable()).toBeNull();
    expect(requests).toHaveLength(2);
    requests[1].resolve(planTo("/t/a2.txt"));
    await vi.advanceTimersByTimeAsync(0);
    expect(planner.applicable()).toEqual(planTo("/t/a2.txt"));
    expect(planner.state().pending).toBe(false);
  });

  it("empties the plan on failure and refuses plans with conflicts or no change", async () => {
    const { planner, requests, states } = setup();
    planner.update(["/t/a.txt"], append(""));
    vi.advanceTimersByTime(120);
    requests[0].resolve([{ from: "/t/a.txt", to: "/t/a.txt", problem: null }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(planner.applicable()).toBeNull();

    planner.update(["/t/a.txt"], append("x"));
    vi.advanceTimersByTime(120);
    requests[1].resolve([{ from: "/t/a.txt", to: "/t/b.txt", problem: "a file with this name already exists" }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(planner.applicable()).toBeNull();

    planner.update(["/t/a.txt"], { kind: "regex", pattern: "(" });
    vi.advanceTimersByTime(120);
    requests[2].reject("bad");
    await vi.advanceTimersByTimeAsync(0);
    expect(states.at(-1)).toEqual({ plan: [], pending: false });
  });
});

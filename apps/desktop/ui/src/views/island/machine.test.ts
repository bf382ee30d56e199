import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Item } from "../../bridge/types";
import { appSize, IslandMachine, islandSize } from "./machine";

function setup() {
  const deps = {
    setSize: vi.fn(),
    toggleMain: vi.fn(),
    collapsed: vi.fn(),
    getItem: vi.fn(async (id: number) => ({ id, title: `item ${id}` }) as unknown as Item),
    reload: vi.fn(),
  };
  const m = new IslandMachine(deps);
  m.start();
  return { m, deps };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("island sizes", () => {
  it.each([
    ["idle", 0, [168, 32]],
    ["copied", 0, [320, 32]],
    ["open", 100, [400, 172]],
    ["open", 900, [400, 560]],
    ["app", 100, null],
  ] as const)("%s with card %i -> %o", (state, card, size) => {
    expect(islandSize(state, card)).toEqual(size);
  });
  it("fits the app state into the screen", () => {
    expect(appSize(1920, 1080)).toEqual([920, 640]);
    expect(appSize(800, 600)).toEqual([760, 520]);
  });
});

describe("IslandMachine", () => {
  it("asks for no size at the start: the native side shows the island at its idle size", async () => {
    const { m, deps } = setup();
    m.toggleExpanded(3);
    m.closeExpanded();
    await vi.advanceTimersByTimeAsync(1000);
    expect(deps.setSize).not.toHaveBeenCalled();
  });

  it("asks for the idle size only 220 ms after becoming idle, and a hover in between cancels it", async () => {
    const { m, deps } = setup();
    m.hover(true);
    expect(m.snapshot.state).toBe("open");
    expect(deps.setSize).toHaveBeenLastCalledWith(400, 72);
    expect(deps.reload).toHaveBeenCalledWith({ permission: true, clearNote: true });
    m.hover(false);
    await vi.advanceTimersByTimeAsync(100);
    m.hover(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(deps.setSize).toHaveBeenCalledTimes(2);
    expect(deps.setSize).toHaveBeenLastCalledWith(400, 72);
    m.hover(false);
    await vi.advanceTimersByTimeAsync(219);
    expect(deps.setSize).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.setSize).toHaveBeenLastCalledWith(168, 32);
  });

  it("asks again when the open card's height changes", () => {
    const { m, deps } = setup();
    m.hover(true);
    m.measured(120);
    expect(deps.setSize).toHaveBeenLastCalledWith(400, 192);
    m.measured(120);
    expect(deps.setSize).toHaveBeenCalledTimes(2);
  });

  it("shows a copy for 2600 ms after the last of two copies and is happy meanwhile", async () => {
    const { m, deps } = setup();
    void m.copied(1);
    await flush();
    expect(m.snapshot).toMatchObject({ state: "copied", mood: "happy" });
    expect(m.snapshot.lastCopied?.id).toBe(1);
    expect(deps.setSize).toHaveBeenLastCalledWith(320, 32);
    await vi.advanceTimersByTimeAsync(1000);
    void m.copied(2);
    await flush();
    await vi.advanceTimersByTimeAsync(2000);
    expect(m.snapshot.state).toBe("copied");
    expect(m.snapshot.mood).toBe("calm");
    await vi.advanceTimersByTimeAsync(600);
    expect(m.snapshot.state).toBe("idle");
  });

  it("a copy while hovered or in the app only reloads the list and makes the face happy", async () => {
    const { m, deps } = setup();
    m.hover(true);
    deps.reload.mockClear();
    void m.copied(3);
    await flush();
    expect(m.snapshot).toMatchObject({ state: "open", mood: "happy" });
    expect(deps.reload).toHaveBeenCalledWith({ permission: false, clearNote: false });
    m.openApp();
    void m.copied(4);
    await flush();
    expect(m.snapshot.state).toBe("app");
  });

  it("ignores a copy whose item cannot be fetched", async () => {
    const { m, deps } = setup();
    deps.getItem.mockRejectedValueOnce(new Error("not found"));
    void m.copied(9);
    await flush();
    expect(m.snapshot).toMatchObject({ state: "idle", mood: "calm", lastCopied: null });
  });

  it("leaves the full interface alone on hover and folds it up on collapse, face and focus loss", () => {
    const { m, deps } = setup();
    m.hover(true);
    m.openMain("snippets");
    expect(deps.toggleMain).toHaveBeenCalledTimes(1);
    m.openApp();
    expect(m.snapshot).toMatchObject({ state: "app", startView: "snippets" });
    deps.setSize.mockClear();
    m.hover(true);
    m.hover(false);
    expect(m.snapshot.state).toBe("app");
    expect(deps.setSize).not.toHaveBeenCalled();
    m.collapse();
    expect(m.snapshot).toMatchObject({ state: "idle", startView: null });
    expect(deps.collapsed).toHaveBeenCalledTimes(1);
    m.collapse();
    expect(deps.collapsed).toHaveBeenCalledTimes(1);
    m.face();
    expect(deps.toggleMain).toHaveBeenCalledTimes(2);
    m.openApp();
    m.face();
    expect(deps.collapsed).toHaveBeenCalledTimes(2);
    m.openApp();
    m.focusLost();
    expect(m.snapshot.state).toBe("idle");
    expect(deps.collapsed).toHaveBeenCalledTimes(2);
  });

  it("a paste goes idle with a happy face for 1200 ms and closes the action row", async () => {
    const { m } = setup();
    m.hover(true);
    m.toggleExpanded(5);
    expect(m.snapshot.expanded).toBe(5);
    m.pasted();
    expect(m.snapshot).toMatchObject({ state: "idle", mood: "happy", expanded: null });
    await vi.advanceTimersByTimeAsync(1200);
    expect(m.snapshot.mood).toBe("calm");
  });
});

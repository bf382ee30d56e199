import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeDelay, CloseTimer, LEFT_MS, type PeekMode, type PeekStyle } from "./closeTimer";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(mode: PeekMode, style: PeekStyle) {
  let inside = false;
  const close = vi.fn();
  const timer = new CloseTimer(
    () => inside,
    close,
    () => closeDelay(mode, style),
  );
  return { timer, close, setInside: (v: boolean) => (inside = v) };
}

describe("peek close timer", () => {
  it.each([
    ["copy", "glass", 6500],
    ["copy", "card", 4200],
    ["paste", "glass", 2000],
    ["paste", "card", 2000],
  ] as const)("%s face in %s style closes after %i ms", (mode, style, ms) => {
    const { timer, close } = setup(mode, style);
    timer.arm();
    vi.advanceTimersByTime(ms - 1);
    expect(close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("waits while the pointer is over the page and closes 1800 ms after it leaves", () => {
    const { timer, close, setInside } = setup("copy", "card");
    timer.arm();
    setInside(true);
    vi.advanceTimersByTime(4200 + 1500 * 3);
    expect(close).not.toHaveBeenCalled();
    setInside(false);
    timer.arm(LEFT_MS);
    vi.advanceTimersByTime(1799);
    expect(close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("re-arming and stopping cancel the earlier timer", () => {
    const { timer, close } = setup("paste", "glass");
    timer.arm();
    vi.advanceTimersByTime(1500);
    timer.arm();
    vi.advanceTimersByTime(1500);
    expect(close).not.toHaveBeenCalled();
    timer.stop();
    vi.advanceTimersByTime(10000);
    expect(close).not.toHaveBeenCalled();
  });
});

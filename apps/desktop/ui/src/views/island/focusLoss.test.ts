import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { islandFocusChange, type FocusLossDeps } from "./focusLoss";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function deps(
  over: Partial<Record<"hideOnBlur" | "pinned" | "inApp" | "hasFocus", boolean>> & { dialogs?: number } = {},
) {
  const d: FocusLossDeps = {
    hideOnBlur: () => over.hideOnBlur ?? true,
    pinned: () => over.pinned ?? false,
    inApp: () => over.inApp ?? true,
    nativeDialogCount: () => over.dialogs ?? 0,
    documentHasFocus: () => over.hasFocus ?? false,
    leaveApp: vi.fn(),
  };
  return d;
}

describe("islandFocusChange", () => {
  it("leaves the full interface 150 ms after another application took the focus", () => {
    const d = deps();
    islandFocusChange(false, d);
    vi.advanceTimersByTime(149);
    expect(d.leaveApp).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(d.leaveApp).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["kept open", { pinned: true }],
    ["hide on blur off", { hideOnBlur: false }],
    ["not showing the application", { inApp: false }],
    ["a native dialog open", { dialogs: 1 }],
    ["the page has the focus again", { hasFocus: true }],
  ] as const)("stays with %s", (_name, over) => {
    const d = deps(over);
    islandFocusChange(false, d);
    vi.advanceTimersByTime(1000);
    expect(d.leaveApp).not.toHaveBeenCalled();
  });

  it("a focus gained in between cancels the check", () => {
    const d = deps();
    const cancel = islandFocusChange(false, d);
    cancel();
    islandFocusChange(true, d);
    vi.advanceTimersByTime(1000);
    expect(d.leaveApp).not.toHaveBeenCalled();
  });
});

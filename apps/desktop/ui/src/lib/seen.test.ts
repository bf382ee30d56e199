import { describe, expect, it, vi } from "vitest";
import { deferWhileHidden } from "./seen";

function fakeDocument(state: DocumentVisibilityState) {
  const target = new EventTarget() as EventTarget & { visibilityState: DocumentVisibilityState };
  target.visibilityState = state;
  const become = (s: DocumentVisibilityState) => {
    target.visibilityState = s;
    target.dispatchEvent(new Event("visibilitychange"));
  };
  return { doc: target as unknown as Document, become };
}

describe("deferWhileHidden", () => {
  it("runs at once while visible, and once on being shown for any number of events while hidden", () => {
    const { doc, become } = fakeDocument("visible");
    const work = vi.fn();
    const d = deferWhileHidden(work, doc);
    d.run();
    expect(work).toHaveBeenCalledTimes(1);

    become("hidden");
    d.run();
    d.run();
    d.run();
    expect(work).toHaveBeenCalledTimes(1);
    become("visible");
    expect(work).toHaveBeenCalledTimes(2);
    // Shown again with nothing new: nothing to do.
    become("hidden");
    become("visible");
    expect(work).toHaveBeenCalledTimes(2);
  });

  it("does nothing after disposal", () => {
    const { doc, become } = fakeDocument("hidden");
    const work = vi.fn();
    const d = deferWhileHidden(work, doc);
    d.run();
    d.dispose();
    become("visible");
    expect(work).not.toHaveBeenCalled();
  });
});

import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClassicFace, PixelFace } from "./Faces";
import { FACE_LIVELY_MS, playBeats, pupilCell, type Beat } from "./faces";

describe("pupilCell", () => {
  it.each([
    [0, "calm", false, { row: 1, col: 1 }],
    [-1, "calm", false, { row: 1, col: 0 }],
    [1, "calm", false, { row: 1, col: 2 }],
    [5, "calm", false, { row: 1, col: 3 }],
    [1, "curious", false, { row: 2, col: 1 }],
    [0, "happy", false, null],
    [0, "calm", true, null],
  ] as const)("look %i, %s, blinking %s", (look, mood, blink, cell) => {
    expect(pupilCell(look, mood, blink)).toEqual(cell);
  });
});

describe("the face's beats", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  function blinker() {
    const log: string[] = [];
    const beats: Beat[] = [
      { first: 100, every: [1000, 1000], act: () => log.push("look") },
      { first: 500, every: [2000, 2000], act: () => log.push("shut"), hold: 150, undo: () => log.push("open") },
    ];
    return { log, beats };
  }

  it("play on their rhythm, then rest with nothing held and no timer left", () => {
    const { log, beats } = blinker();
    const rest = vi.fn();
    playBeats(beats, 2600, rest);
    vi.advanceTimersByTime(2000);
    expect(log).toEqual(["look", "shut", "open", "look"]);
    // The second blink starts at 2500 and is still shut when the lively time ends at 2600.
    vi.advanceTimersByTime(600);
    expect(log.slice(4)).toEqual(["look", "shut", "open"]);
    expect(rest).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stop at once when told, undoing what is held, without resting", () => {
    const { log, beats } = blinker();
    const rest = vi.fn();
    const stop = playBeats(beats, 10_000, rest);
    vi.advanceTimersByTime(550);
    stop();
    expect(log).toEqual(["look", "shut", "open"]);
    expect(vi.getTimerCount()).toBe(0);
    expect(rest).not.toHaveBeenCalled();
  });

  it.each([
    ["pixel", PixelFace],
    ["classic", ClassicFace],
  ] as const)("%s: rests after a while and starts again when stirred or seen again", (_, Face) => {
    const { rerender } = render(<Face mood="calm" stir={1} />);
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    act(() => {
      vi.advanceTimersByTime(FACE_LIVELY_MS);
    });
    expect(vi.getTimerCount()).toBe(0);

    rerender(<Face mood="calm" stir={2} />);
    expect(vi.getTimerCount()).toBeGreaterThan(0);

    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(vi.getTimerCount()).toBe(0);
    visibility.mockReturnValue("visible");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(vi.getTimerCount()).toBeGreaterThan(0);
  });
});

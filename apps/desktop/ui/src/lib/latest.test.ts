import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LatestRequest } from "./latest";

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("LatestRequest", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("waits out the debounce and restarts it on each change", async () => {
    const latest = new LatestRequest<string>();
    const fetch = vi.fn(async () => "x");
    latest.schedule(70, fetch, () => {});
    vi.advanceTimersByTime(60);
    latest.schedule(70, fetch, () => {});
    vi.advanceTimersByTime(60);
    expect(fetch).not.toHaveBeenCalled();
    vi.advanceTimersByTime(10);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("sends at once without a delay", () => {
    const latest = new LatestRequest<string>();
    const fetch = vi.fn(async () => "x");
    latest.schedule(0, fetch, () => {});
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("drops answers and failures of superseded requests, even when they arrive last", async () => {
    const latest = new LatestRequest<string>();
    const first = deferred<string>();
    const second = deferred<string>();
    const answers: string[] = [];
    const errors: unknown[] = [];
    latest.schedule(
      0,
      () => first.promise,
      (v) => answers.push(v),
      (e) => errors.push(e),
    );
    latest.schedule(
      0,
      () => second.promise,
      (v) => answers.push(v),
      (e) => errors.push(e),
    );
    expect(latest.pending).toBe(true);
    second.resolve("new");
    await vi.runAllTimersAsync();
    first.resolve("old");
    first.reject("too late");
    await vi.runAllTimersAsync();
    expect(answers).toEqual(["new"]);
    expect(errors).toEqual([]);
    expect(latest.pending).toBe(false);

    const third = deferred<string>();
    latest.schedule(
      0,
      () => third.promise,
      (v) => answers.push(v),
      (e) => errors.push(e),
    );
    third.reject("boom");
    await vi.runAllTimersAsync();
    expect(errors).toEqual(["boom"]);
  });

  it("counts as pending from the start of the wait and ignores everything after cancel", async () => {
    const latest = new LatestRequest<number>();
    const got: number[] = [];
    latest.schedule(
      120,
      async () => 1,
      (v) => got.push(v),
    );
    expect(latest.pending).toBe(true);
    latest.cancel();
    expect(latest.pending).toBe(false);
    await vi.runAllTimersAsync();
    expect(got).toEqual([]);
  });
});

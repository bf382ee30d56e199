// Debounced requests of which only the newest answer counts: each schedule() supersedes
// everything scheduled before it, both the pending wait and any request still in flight.

export class LatestRequest<T> {
  private generation = 0;
  private answered = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;

  // Waits `delayMs` (no wait for 0), then calls `fetch`; its answer reaches `onAnswer` and its
  // failure `onError` only while no newer schedule() has happened.
  schedule(
    delayMs: number,
    fetch: () => Promise<T>,
    onAnswer: (value: T) => void,
    onError: (error: unknown) => void = () => {},
  ): number {
    const generation = ++this.generation;
    this.clearTimer();
    const start = () => {
      this.timer = null;
      let request: Promise<T>;
      try {
        request = fetch();
      } catch (error) {
        request = Promise.reject(error);
      }
      request.then(
        (value) => {
          if (generation !== this.generation) return;
          this.answered = generation;
          onAnswer(value);
        },
        (error: unknown) => {
          if (generation !== this.generation) return;
          this.answered = generation;
          onError(error);
        },
      );
    };
    if (delayMs > 0) this.timer = setTimeout(start, delayMs);
    else start();
    return generation;
  }

  // The number of the newest request; answers are numbered the same way.
  get current(): number {
    return this.generation;
  }

  // True while the newest request has not been answered yet (waiting or in flight).
  get pending(): boolean {
    return this.answered !== this.generation;
  }

  // Drops whatever is pending; later answers of earlier requests are ignored.
  cancel(): void {
    this.generation++;
    this.answered = this.generation;
    this.clearTimer();
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

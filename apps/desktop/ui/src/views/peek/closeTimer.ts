// When the peek closes itself: after a time that depends on its face, later while the pointer
// rests on it, and a little after the pointer leaves.

export type PeekMode = "copy" | "paste";
export type PeekStyle = "glass" | "card";

export const STILL_INSIDE_MS = 1500;
export const LEFT_MS = 1800;

export function closeDelay(mode: PeekMode, style: PeekStyle): number {
  if (mode === "paste") return 2000;
  return style === "card" ? 4200 : 6500;
}

export class CloseTimer {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private inside: () => boolean,
    private close: () => void,
    private delay: () => number,
  ) {}

  arm(ms: number = this.delay()): void {
    this.stop();
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.inside()) this.arm(STILL_INSIDE_MS);
      else this.close();
    }, ms);
  }

  stop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }
}

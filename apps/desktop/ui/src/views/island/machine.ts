// The island's states (idle, copied, open, app), their sizes and timers, without any drawing:
// the page feeds it the native events and the user's presses and draws what it holds.
import type { Item } from "../../bridge/types";
import type { ViewId } from "../../app/views";

export type IslandState = "idle" | "copied" | "open" | "app";
export type Mood = "calm" | "happy";

export const IDLE_SHRINK_MS = 220;
export const COPIED_MS = 2600;
export const HAPPY_AFTER_COPY_MS = 1600;
export const HAPPY_AFTER_PASTE_MS = 1200;

export interface IslandSnapshot {
  state: IslandState;
  mood: Mood;
  hovering: boolean;
  lastCopied: Item | null;
  expanded: number | null;
  cardHeight: number;
  startView: ViewId | null;
}

/** The size the island asks for in a state (null in the app state: the native side sizes it). */
export function islandSize(state: IslandState, cardHeight: number): [number, number] | null {
  switch (state) {
    case "idle":
      return [168, 32];
    case "copied":
      return [320, 32];
    case "open":
      return [400, Math.min(560, 66 + cardHeight + 6)];
    default:
      return null;
  }
}

/** The app state's size from the screen the page sees (drawn, not requested). */
export function appSize(screenWidth: number, screenHeight: number): [number, number] {
  return [Math.min(920, screenWidth - 40), Math.min(640, screenHeight - 80)];
}

/** The size the island is drawn at: the size it asks for, or in the app state appSize. */
export function drawnSize(
  state: IslandState,
  cardHeight: number,
  screenWidth: number,
  screenHeight: number,
): [number, number] {
  return islandSize(state, cardHeight) ?? appSize(screenWidth, screenHeight);
}

export interface IslandDeps {
  setSize: (width: number, height: number) => void;
  toggleMain: () => void;
  collapsed: () => void;
  getItem: (id: number) => Promise<Item>;
  /** Reloads the recent items (and with `permission`, the paste permission too); clears the note when asked. */
  reload: (what: { permission: boolean; clearNote: boolean }) => void;
}

type Timer = ReturnType<typeof setTimeout>;

export class IslandMachine {
  private snap: IslandSnapshot = {
    state: "idle",
    mood: "calm",
    hovering: false,
    lastCopied: null,
    expanded: null,
    cardHeight: 0,
    startView: null,
  };
  private listeners = new Set<(s: IslandSnapshot) => void>();
  private sizeTimer: Timer | null = null;
  private copiedTimer: Timer | null = null;
  private moodTimer: Timer | null = null;
  private sizeKey = "";

  /** `state` "app" continues an island that held the full interface (a page rebuilt for a new
   * language); any other starts idle. */
  constructor(
    private deps: IslandDeps,
    state: IslandState = "idle",
  ) {
    if (state === "app") this.snap = { ...this.snap, state };
  }

  get snapshot(): IslandSnapshot {
    return this.snap;
  }

  subscribe(listener: (s: IslandSnapshot) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Takes the window's starting size as the state's: the native side shows the island at its
   * idle size and sizes the app state itself. A request here could only come late: one sent
   * after the shortcut had opened the island, and before the page heard of it, folded the island
   * back to its face. */
  start(): void {
    this.sizeKey = this.sizeKeyOf(islandSize(this.snap.state, this.snap.cardHeight));
  }

  dispose(): void {
    for (const t of [this.sizeTimer, this.copiedTimer, this.moodTimer]) if (t) clearTimeout(t);
    this.listeners.clear();
  }

  hover(on: boolean): void {
    this.set({ hovering: on });
    if (this.snap.state === "app") return;
    if (on) {
      this.deps.reload({ permission: true, clearNote: true });
      this.set({ state: "open" });
    } else {
      this.set({ state: "idle", expanded: null });
    }
  }

  async copied(id: number): Promise<void> {
    let item: Item;
    try {
      item = await this.deps.getItem(id);
    } catch {
      return;
    }
    this.set({ lastCopied: item });
    this.happy(HAPPY_AFTER_COPY_MS);
    if (this.snap.hovering || this.snap.state === "app") {
      this.deps.reload({ permission: false, clearNote: false });
      return;
    }
    this.set({ state: "copied" });
    if (this.copiedTimer) clearTimeout(this.copiedTimer);
    this.copiedTimer = setTimeout(() => {
      this.copiedTimer = null;
      if (this.snap.state === "copied") this.set({ state: "idle" });
    }, COPIED_MS);
  }

  openApp(): void {
    this.set({ expanded: null, state: "app" });
  }

  collapse(): void {
    if (this.snap.state === "app") this.foldUp();
  }

  /** The face button: folds up the full interface, else asks the native side to open it. */
  face(): void {
    if (this.snap.state === "app") this.foldUp();
    else this.deps.toggleMain();
  }

  openMain(view?: ViewId): void {
    if (this.snap.state !== "open") return;
    if (view) this.set({ startView: view });
    this.deps.toggleMain();
  }

  pasted(): void {
    this.happy(HAPPY_AFTER_PASTE_MS);
    this.set({ state: "idle", expanded: null });
  }

  /** Focus lost for good while the full interface was shown (the page checked the conditions). */
  focusLost(): void {
    if (this.snap.state === "app") this.set({ state: "idle" });
  }

  toggleExpanded(id: number): void {
    this.set({ expanded: this.snap.expanded === id ? null : id });
  }

  closeExpanded(id?: number): void {
    if (id === undefined || this.snap.expanded === id) this.set({ expanded: null });
  }

  measured(height: number): void {
    if (height !== this.snap.cardHeight) this.set({ cardHeight: height });
  }

  private foldUp(): void {
    this.set({ state: "idle" });
    this.deps.collapsed();
  }

  private happy(ms: number): void {
    this.set({ mood: "happy" });
    if (this.moodTimer) clearTimeout(this.moodTimer);
    this.moodTimer = setTimeout(() => {
      this.moodTimer = null;
      this.set({ mood: "calm" });
    }, ms);
  }

  private set(changes: Partial<IslandSnapshot>): void {
    const next = { ...this.snap, ...changes };
    if (next.state === "idle") next.startView = null;
    const same = (Object.keys(next) as Array<keyof IslandSnapshot>).every((k) => next[k] === this.snap[k]);
    if (same) return;
    this.snap = next;
    this.requestSize();
    for (const listener of [...this.listeners]) listener(next);
  }

  private sizeKeyOf(size: readonly number[] | null): string {
    return `${this.snap.state}:${size?.join("x") ?? ""}`;
  }

  // A change of state or of the state's size cancels a pending request and asks again: at once,
  // or after a pause when shrinking to idle so a quick hover does not flicker.
  private requestSize(): void {
    const size = islandSize(this.snap.state, this.snap.cardHeight);
    const key = this.sizeKeyOf(size);
    if (key === this.sizeKey) return;
    this.sizeKey = key;
    if (this.sizeTimer) {
      clearTimeout(this.sizeTimer);
      this.sizeTimer = null;
    }
    if (!size) return;
    if (this.snap.state === "idle") {
      this.sizeTimer = setTimeout(() => {
        this.sizeTimer = null;
        this.deps.setSize(size[0], size[1]);
      }, IDLE_SHRINK_MS);
    } else {
      this.deps.setSize(size[0], size[1]);
    }
  }
}

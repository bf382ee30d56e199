// What the native side tells the page before any page script runs (see index.ts for the contract).

export type WindowLabel = "main" | "peek" | "island";

export interface ShellInfo {
  window: WindowLabel;
  transport: "webkit" | "http";
  imageBase: string;
  transparent: boolean;
  /** The compositor blurs what shows through the window (absent: it does not). */
  blur?: boolean;
  url?: string;
  token?: string;
}

declare global {
  interface Window {
    __VORLIX_SHELL__?: ShellInfo;
    __vorlixEvent?: (name: string, json: string) => void;
    __vorlixBeforeShow?: () => Promise<void>;
    __vorlixSettled?: () => Promise<void>;
    webkit?: { messageHandlers?: Record<string, { postMessage(message: unknown): Promise<unknown> }> };
  }
}

/** The shell object, or null in a plain browser (preview). */
export function readShell(): ShellInfo | null {
  const shell = typeof window === "undefined" ? undefined : window.__VORLIX_SHELL__;
  return shell && typeof shell === "object" ? shell : null;
}

/** The window the page runs in: the shell's label, else the address's island/peek parameter. */
export function labelFor(shell: ShellInfo | null, search: string): WindowLabel {
  if (shell && (shell.window === "main" || shell.window === "peek" || shell.window === "island")) {
    return shell.window;
  }
  const params = new URLSearchParams(search);
  if (params.has("island")) return "island";
  if (params.has("peek")) return "peek";
  return "main";
}

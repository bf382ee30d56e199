// The bridge object: commands, shell requests, events, file addresses and native dialogs over
// whichever transport the shell named.
import { tr, trMessage } from "../texts";
import type { ShellInfo } from "./shell";
import { httpTransport, webkitTransport, type RequestKind, type SocketLike, type Transport } from "./transports";

export type EventHandler = (payload: unknown) => void;

export interface BridgeDeps {
  /** Opens the harness WebSocket (tests pass a fake). */
  connect?: (url: string) => SocketLike;
  /** The target of preview events ("vorlix:" + name) and of window.__vorlixEvent. */
  target?: Window;
}

export interface Bridge {
  readonly shell: ShellInfo | null;
  callCommand<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  shellRequest<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  onEvent(name: string, handler: EventHandler): () => void;
  /** Routes one event to its subscribers (the shell's entry point). */
  deliver(name: string, payload: unknown): void;
  /** Tells the desktop shell that the page has subscribed to its events: it holds back what it
   * sends before that and delivers it then, in order. */
  pageReady(): void;
  fileUrl(path: string): string;
  pickFolder(title: string): Promise<string | null>;
  pickSavePath(title: string, defaultName: string, ext: string): Promise<string | null>;
  pickFiles(title: string): Promise<string[]>;
  confirmDialog(message: string, title?: string): Promise<boolean>;
  nativeDialogCount(): number;
}

/** How long after a native dialog closes focus changes are still its doing. */
export const DIALOG_TAIL_MS = 300;

const UNRESERVED = /[A-Za-z0-9\-._~/]/;

/** imageBase followed by the path's UTF-8 bytes, percent-encoded outside [A-Za-z0-9-._~/]. */
export function encodePath(path: string): string {
  let out = "";
  for (const byte of new TextEncoder().encode(path)) {
    const ch = String.fromCharCode(byte);
    out += byte < 0x80 && UNRESERVED.test(ch) ? ch : `%${byte.toString(16).toUpperCase().padStart(2, "0")}`;
  }
  return out;
}

export function previewMessage(name: string): string {
  return tr("“{name}” needs the desktop app (browser preview).", { name });
}

export function createBridge(shell: ShellInfo | null, deps: BridgeDeps = {}): Bridge {
  const target = deps.target ?? window;
  const subscribers = new Map<string, Set<EventHandler>>();
  let openDialogs = 0;

  function deliver(name: string, payload: unknown): void {
    const set = subscribers.get(name);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`event ${name}:`, error);
      }
    }
  }

  let transport: Transport | null = null;
  if (shell?.transport === "webkit") {
    transport = webkitTransport(() => target.webkit?.messageHandlers?.vorlix);
  } else if (shell?.transport === "http") {
    const connect = deps.connect ?? ((url: string) => new WebSocket(url) as unknown as SocketLike);
    transport = httpTransport(shell, deliver, connect, () => tr("The connection to VORLIX was lost."));
  }

  function send<T>(kind: RequestKind, name: string, args?: Record<string, unknown>): Promise<T> {
    if (!transport) return Promise.reject(previewMessage(name));
    return transport.request(kind, name, args ?? {}) as Promise<T>;
  }

  function onEvent(name: string, handler: EventHandler): () => void {
    if (!shell) {
      // The preview raises its own events on the window.
      const listener = (event: Event) => handler((event as CustomEvent).detail ?? null);
      target.addEventListener(`vorlix:${name}`, listener);
      return () => target.removeEventListener(`vorlix:${name}`, listener);
    }
    let set = subscribers.get(name);
    if (!set) subscribers.set(name, (set = new Set()));
    // Each subscription is its own entry, so one handler subscribed twice is called twice.
    const entry: EventHandler = (payload) => handler(payload);
    set.add(entry);
    transport?.listen();
    return () => {
      subscribers.get(name)?.delete(entry);
    };
  }

  async function dialog<T>(name: string, args: Record<string, unknown>): Promise<T> {
    openDialogs++;
    try {
      return await send<T>("shell", name, args);
    } finally {
      setTimeout(() => {
        openDialogs--;
      }, DIALOG_TAIL_MS);
    }
  }

  return {
    shell,
    callCommand: (name, args) => send("command", name, args),
    shellRequest: (name, args) => send("shell", name, args),
    onEvent,
    deliver,
    pageReady() {
      if (shell?.transport === "webkit") send("shell", "page_ready").catch(() => {});
    },
    fileUrl(path) {
      if (path === "") return "";
      if (!shell) return path;
      return shell.imageBase + encodePath(path);
    },
    pickFolder: (title) => dialog<string | null>("pick_folder", { title }).then((p) => p ?? null),
    pickSavePath: (title, defaultName, ext) =>
      dialog<string | null>("pick_save_path", { title, defaultName, ext }).then((p) => p ?? null),
    async pickFiles(title) {
      const answer = await dialog<string[] | string | null>("pick_files", { title });
      if (Array.isArray(answer)) return answer;
      return typeof answer === "string" ? [answer] : [];
    },
    confirmDialog: (message, title) =>
      dialog<boolean>("confirm", { message, title: title || "VORLIX" }).then((yes) => yes === true),
    nativeDialogCount: () => openDialogs,
  };
}

/** The display text of a failed command, translated. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return trMessage(error);
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return trMessage((error as { message: string }).message);
  }
  return tr("Something went wrong.");
}

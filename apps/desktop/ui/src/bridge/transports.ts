// The two ways commands travel: the WebKit script-message handler and the harness's WebSocket.
import type { ShellInfo } from "./shell";

export type RequestKind = "command" | "shell";

export interface Transport {
  request(kind: RequestKind, name: string, args: Record<string, unknown>): Promise<unknown>;
  /** Makes sure events arrive (the WebSocket connects on first use). */
  listen(): void;
}

/** The plain message of a rejection, whatever shape the native side gave it. */
export function messageOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}

interface Handler {
  postMessage(message: unknown): Promise<unknown>;
}

/** The reply is the JSON text of the result; a failure rejects with the error message. */
export function webkitTransport(handler: () => Handler | undefined): Transport {
  return {
    async request(kind, name, args) {
      const target = handler();
      if (!target) throw "The desktop shell's message handler is missing.";
      let reply: unknown;
      try {
        reply = await target.postMessage({ kind, name, args });
      } catch (error) {
        throw messageOf(error);
      }
      return typeof reply === "string" ? JSON.parse(reply) : (reply ?? null);
    },
    listen() {
      // The shell calls window.__vorlixEvent directly.
    },
  };
}

export interface SocketLike {
  readyState: number;
  send(data: string): void;
  close(): void;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

const OPEN = 1;
const LOST = "The connection to VORLIX was lost.";

/** One WebSocket per page; answers match requests by id; frames with "event" go to `deliver`. */
export function httpTransport(
  shell: ShellInfo,
  deliver: (name: string, payload: unknown) => void,
  connect: (url: string) => SocketLike,
  lostMessage: () => string = () => LOST,
): Transport {
  let socket: SocketLike | null = null;
  let nextId = 1;
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  const queue: string[] = [];

  function address(): string {
    const base = (shell.url ?? "").replace(/^http/, "ws");
    const query = new URLSearchParams({ token: shell.token ?? "", window: shell.window });
    return `${base}/ws?${query.toString()}`;
  }

  function open(): SocketLike {
    if (socket) return socket;
    const s = connect(address());
    socket = s;
    s.onopen = () => {
      while (queue.length > 0 && socket === s) s.send(queue.shift() as string);
    };
    s.onmessage = (event) => {
      let frame: Record<string, unknown>;
      try {
        frame = JSON.parse(String(event.data)) as Record<string, unknown>;
      } catch {
        return;
      }
      if (typeof frame.event === "string") {
        deliver(frame.event, frame.payload ?? null);
        return;
      }
      const waiter = typeof frame.id === "number" ? pending.get(frame.id) : undefined;
      if (!waiter) return;
      pending.delete(frame.id as number);
      if (frame.ok === true) waiter.resolve(frame.result ?? null);
      else waiter.reject(typeof frame.error === "string" ? frame.error : lostMessage());
    };
    s.onclose = () => {
      if (socket !== s) return;
      socket = null;
      queue.length = 0;
      const waiting = [...pending.values()];
      pending.clear();
      for (const waiter of waiting) waiter.reject(lostMessage());
    };
    s.onerror = () => {
      // onclose follows and settles what is waiting.
    };
    return s;
  }

  return {
    request(kind, name, args) {
      const id = nextId++;
      const text = JSON.stringify({ id, kind, name, args });
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        const s = open();
        if (s.readyState === OPEN) s.send(text);
        else queue.push(text);
      });
    },
    listen() {
      open();
    },
  };
}

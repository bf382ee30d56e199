import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createBridge, encodePath, errorText } from "./bridge";
import type { ShellInfo } from "./shell";
import { labelFor } from "./shell";
import type { SocketLike } from "./transports";

const webkitShell: ShellInfo = {
  window: "main",
  transport: "webkit",
  imageBase: "vorlix-img://local",
  transparent: true,
};
const httpShell: ShellInfo = {
  window: "peek",
  transport: "http",
  imageBase: "http://127.0.0.1:9/img",
  transparent: true,
  url: "http://127.0.0.1:9",
  token: "t k",
};

/** A window whose WebKit handler answers with `reply` for each posted message. */
function webkitWindow(reply: (message: { kind: string; name: string; args: unknown }) => Promise<unknown>) {
  const posted: unknown[] = [];
  const target = new EventTarget() as unknown as Window;
  (target as { webkit?: unknown }).webkit = {
    messageHandlers: {
      vorlix: {
        postMessage: (message: { kind: string; name: string; args: unknown }) => {
          posted.push(message);
          return reply(message);
        },
      },
    },
  };
  return { target, posted };
}

class FakeSocket implements SocketLike {
  readyState = 0;
  sent: Array<Record<string, unknown>> = [];
  onopen: ((e: unknown) => void) | null = null;
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onclose: ((e: unknown) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  constructor(readonly url: string) {}
  send(data: string) {
    this.sent.push(JSON.parse(data));
  }
  close() {
    this.onclose?.({});
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  receive(frame: unknown) {
    this.onmessage?.({ data: JSON.stringify(frame) });
  }
}

describe("webkit transport", () => {
  it("sends {kind, name, args} and parses the JSON text of the answer", async () => {
    const { target, posted } = webkitWindow(async () => '{"paused":true}');
    const bridge = createBridge(webkitShell, { target });
    await expect(bridge.callCommand("monitor_status")).resolves.toEqual({ paused: true });
    await bridge.callCommand("item_get", { id: 4 });
    expect(posted).toEqual([
      { kind: "command", name: "monitor_status", args: {} },
      { kind: "command", name: "item_get", args: { id: 4 } },
    ]);
  });

  it("rejects with the plain message string of the native error", async () => {
    const { target } = webkitWindow(async () => {
      throw new Error("Command nope not found");
    });
    const bridge = createBridge(webkitShell, { target });
    await expect(bridge.callCommand("nope")).rejects.toBe("Command nope not found");
  });

  it("routes events to subscribers; unsubscribing stops them", () => {
    const bridge = createBridge(webkitShell, { target: webkitWindow(async () => "null").target });
    const seen: unknown[] = [];
    const off = bridge.onEvent("monitor-changed", (p) => seen.push(p));
    const offAtOnce = bridge.onEvent("monitor-changed", () => seen.push("never"));
    offAtOnce();
    bridge.deliver("monitor-changed", true);
    bridge.deliver("other", 1);
    off();
    bridge.deliver("monitor-changed", false);
    expect(seen).toEqual([true]);
  });
});

describe("http transport", () => {
  let sockets: FakeSocket[];
  const connect = (url: string) => {
    const s = new FakeSocket(url);
    sockets.push(s);
    return s;
  };
  beforeEach(() => {
    sockets = [];
  });

  it("queues until open, matches answers by id, and rejects with the error text", async () => {
    const bridge = createBridge(httpShell, { connect });
    const a = bridge.callCommand("stack_get");
    const b = bridge.shellRequest("pick_folder", { title: "T" });
    expect(sockets).toHaveLength(1);
    expect(sockets[0].url).toBe("ws://127.0.0.1:9/ws?token=t+k&window=peek");
    expect(sockets[0].sent).toEqual([]);
    sockets[0].open();
    const [first, second] = sockets[0].sent;
    expect(first).toMatchObject({ kind: "command", name: "stack_get", args: {} });
    expect(second).toMatchObject({ kind: "shell", name: "pick_folder", args: { title: "T" } });
    // Answers may come in any order.
    sockets[0].receive({ id: second.id, ok: false, error: "cancelled badly" });
    sockets[0].receive({ id: first.id, ok: true, result: { items: [] } });
    await expect(a).resolves.toEqual({ items: [] });
    await expect(b).rejects.toBe("cancelled badly");
  });

  it("delivers event frames, also to a subscription made before the socket opened", () => {
    const bridge = createBridge(httpShell, { connect });
    const seen: unknown[] = [];
    bridge.onEvent("history-changed", (p) => seen.push(p));
    const off = bridge.onEvent("history-changed", () => seen.push("gone"));
    off();
    sockets[0].open();
    sockets[0].receive({ event: "history-changed", payload: null });
    expect(seen).toEqual([null]);
  });

  it("a lost connection rejects what is waiting, and the next call connects again", async () => {
    const bridge = createBridge(httpShell, { connect });
    const waiting = bridge.callCommand("history_list", { query: {} });
    sockets[0].open();
    sockets[0].close();
    await expect(waiting).rejects.toBe("The connection to VORLIX was lost.");
    const again = bridge.callCommand("stats");
    expect(sockets).toHaveLength(2);
    sockets[1].open();
    sockets[1].receive({ id: sockets[1].sent[0].id, ok: true, result: 3 });
    await expect(again).resolves.toBe(3);
  });
});

describe("without a shell (browser preview)", () => {
  it("every command and shell request fails with the preview message", async () => {
    const bridge = createBridge(null, { target: window });
    await expect(bridge.callCommand("history_list")).rejects.toBe(
      "“history_list” needs the desktop app (browser preview).",
    );
    await expect(bridge.pickFolder("x")).rejects.toBe("“pick_folder” needs the desktop app (browser preview).");
  });

  it("listens to the page's own vorlix: events and returns paths unchanged", () => {
    const bridge = createBridge(null, { target: window });
    const seen: unknown[] = [];
    const off = bridge.onEvent("navigate", (p) => seen.push(p));
    window.dispatchEvent(new CustomEvent("vorlix:navigate", { detail: "settings" }));
    off();
    window.dispatchEvent(new CustomEvent("vorlix:navigate", { detail: "stack" }));
    expect(seen).toEqual(["settings"]);
    expect(bridge.fileUrl("/a b.png")).toBe("/a b.png");
  });

  it.each([
    [null, "", "main"],
    [null, "?island", "island"],
    [null, "?peek=1", "peek"],
    [webkitShell, "?island", "main"],
    [{ ...webkitShell, window: "peek" as const }, "", "peek"],
  ])("window label of shell %o with address %s is %s", (shell, search, label) => {
    expect(labelFor(shell, search)).toBe(label);
  });
});

describe("fileUrl", () => {
  it.each([
    ["", ""],
    ["/a b/ü.png", "vorlix-img://local/a%20b/%C3%BC.png"],
    ["/x/100%#?.png", "vorlix-img://local/x/100%25%23%3F.png"],
    ["/ok-._~/Z9.webp", "vorlix-img://local/ok-._~/Z9.webp"],
  ])("%s -> %s", (path, url) => {
    expect(createBridge(webkitShell, { target: window }).fileUrl(path)).toBe(url);
  });

  it("encodes each UTF-8 byte, also of characters outside the BMP", () => {
    expect(encodePath("/😀")).toBe("/%F0%9F%98%80");
  });
});

describe("native dialogs", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("count while open and for 300 ms after closing; answers are normalised", async () => {
    vi.useFakeTimers();
    let answer: (v: unknown) => void = () => {};
    const { target, posted } = webkitWindow(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    const bridge = createBridge(webkitShell, { target });
    const picked = bridge.pickFiles("Choose");
    expect(bridge.nativeDialogCount()).toBe(1);
    answer('"/only/one.png"');
    await expect(picked).resolves.toEqual(["/only/one.png"]);
    expect(bridge.nativeDialogCount()).toBe(1);
    vi.advanceTimersByTime(299);
    expect(bridge.nativeDialogCount()).toBe(1);
    vi.advanceTimersByTime(1);
    expect(bridge.nativeDialogCount()).toBe(0);

    const asked = bridge.confirmDialog("Delete all?");
    answer("true");
    await expect(asked).resolves.toBe(true);
    const saved = bridge.pickSavePath("Save", "images.zip", "zip");
    answer("null");
    await expect(saved).resolves.toBeNull();
    expect(posted.slice(1)).toEqual([
      { kind: "shell", name: "confirm", args: { message: "Delete all?", title: "VORLIX" } },
      { kind: "shell", name: "pick_save_path", args: { title: "Save", defaultName: "images.zip", ext: "zip" } },
    ]);
  });

  it("a failed dialog still takes its count back", async () => {
    vi.useFakeTimers();
    const { target } = webkitWindow(async () => {
      throw new Error("no portal");
    });
    const bridge = createBridge(webkitShell, { target });
    await expect(bridge.pickFolder("F")).rejects.toBe("no portal");
    vi.advanceTimersByTime(300);
    expect(bridge.nativeDialogCount()).toBe(0);
  });
});

describe("errorText", () => {
  it.each([
    ["The stack is empty.", "The stack is empty."],
    [{ message: "boom" }, "boom"],
    [42, "Something went wrong."],
    [null, "Something went wrong."],
  ])("%o -> %s", (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});

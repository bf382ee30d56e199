import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppContext, type AppContextValue } from "../../app/AppContext";

// Each history_list waits until the test answers it, so a key can arrive while one is in flight.
const server = vi.hoisted(() => ({
  lists: [] as { query: string; answer: (ids: number[]) => void }[],
  pasted: [] as number[],
}));
vi.mock("../../bridge/api", () => {
  const item = (id: number) => ({
    id,
    kind: "text",
    createdAt: 0,
    usedAt: 0,
    title: null,
    preview: `entry ${id}`,
    text: null,
    html: null,
    hasHtml: false,
    files: [],
    image: null,
    sourceApp: null,
    charCount: 7,
    pinned: false,
    favorite: false,
    collections: [],
  });
  const api = {
    list: (q: { query: string }) =>
      new Promise((resolve) => server.lists.push({ query: q.query, answer: (ids) => resolve(ids.map(item)) })),
    paste: async (id: number) => {
      server.pasted.push(id);
      return null;
    },
    get: async (id: number) => item(id),
  };
  // Whatever else the view asks for answers empty.
  return { api: new Proxy(api, { get: (t, k: string) => (t as Record<string, unknown>)[k] ?? (async () => []) }) };
});
vi.mock("../../bridge", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  onEvent: () => () => {},
  errorText: String,
}));

import ClipboardView from "./index";

const app = {
  shown: 0,
  settings: null,
  handleOutcome: vi.fn(),
  go: vi.fn(),
  paused: false,
  setPaused: vi.fn(),
  stackCount: 0,
} as unknown as AppContextValue;

async function openView(firstIds: number[]) {
  const view = render(
    <AppContext.Provider value={app}>
      <ClipboardView />
    </AppContext.Provider>,
  );
  await act(async () => {});
  await answer("", firstIds);
  const field = view.container.querySelector<HTMLInputElement>("input")!;
  return { field };
}

// Answers the newest request for `query`.
async function answer(query: string, ids: number[]) {
  await vi.waitFor(() => expect(server.lists.at(-1)?.query).toBe(query), { timeout: 3000 });
  await act(async () => server.lists.at(-1)!.answer(ids));
}

afterEach(() => {
  cleanup();
  server.lists.length = 0;
  server.pasted.length = 0;
});

describe("ClipboardView: Enter while the search answers", () => {
  it.each([
    ["before the typed text is asked for (the search delay)", false],
    ["while the typed text's request is in flight", true],
  ])("runs on the rows that answer the typed text: %s", async (_, asked) => {
    const { field } = await openView([1, 2]);
    fireEvent.input(field, { target: { value: "qqq" } });
    if (asked) await vi.waitFor(() => expect(server.lists.at(-1)?.query).toBe("qqq"), { timeout: 3000 });
    fireEvent.keyDown(field, { key: "Enter" });
    await act(async () => {});
    expect(server.pasted).toEqual([]);
    await answer("qqq", [7]);
    await vi.waitFor(() => expect(server.pasted).toEqual([7]), { timeout: 3000 });
  });

  it("runs at once when the list already answers the text", async () => {
    const { field } = await openView([3, 4]);
    fireEvent.keyDown(field, { key: "Enter" });
    await vi.waitFor(() => expect(server.pasted).toEqual([3]), { timeout: 3000 });
  });
});

describe("ClipboardView: caught up before the palette is shown", () => {
  it("starts over and answers only once the fresh list is on screen", async () => {
    const { field } = await openView([1, 2]);
    fireEvent.input(field, { target: { value: "old" } });
    await answer("old", [2]);

    let caughtUp = false;
    const catchUp = window.__vorlixBeforeShow!().then(() => {
      caughtUp = true;
    });
    await vi.waitFor(() => expect(server.lists.at(-1)?.query).toBe(""), { timeout: 3000 });
    expect(field.value).toBe("");
    expect(caughtUp).toBe(false);

    await answer("", [9, 1, 2]);
    await catchUp;
    expect(document.body.textContent).toContain("entry 9");
  });

  it("settles at once when its list is current, and otherwise once the latest list is on screen", async () => {
    const { field } = await openView([1, 2]);
    await window.__vorlixSettled!();

    fireEvent.input(field, { target: { value: "new" } });
    let settled = false;
    const settling = window.__vorlixSettled!().then(() => {
      settled = true;
    });
    await vi.waitFor(() => expect(server.lists.at(-1)?.query).toBe("new"), { timeout: 3000 });
    await act(async () => {});
    expect(settled).toBe(false);

    await answer("new", [7]);
    await settling;
    expect(document.body.textContent).toContain("entry 7");
  });

  it("asks once for a showing it caught up for, and starts over for one it did not", async () => {
    const at = (shown: number) => (
      <AppContext.Provider value={{ ...app, shown }}>
        <ClipboardView />
      </AppContext.Provider>
    );
    const view = render(at(0));
    await act(async () => {});
    await answer("", [1]);

    // The shell asks for the catch-up, then says the palette is shown, before the list answers.
    const catchUp = window.__vorlixBeforeShow!();
    await vi.waitFor(() => expect(server.lists).toHaveLength(2), { timeout: 3000 });
    view.rerender(at(1));
    await act(async () => {});
    await answer("", [5, 1]);
    await catchUp;
    expect(server.lists).toHaveLength(2);
    expect(document.body.textContent).toContain("entry 5");

    // Shown again without a catch-up (it was not hidden): a fresh list all the same.
    view.rerender(at(2));
    await vi.waitFor(() => expect(server.lists).toHaveLength(3), { timeout: 3000 });
  });
});

import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppContext, type AppContextValue } from "../../app/AppContext";

const calls = vi.hoisted(() => ({ order: [] as number[][], remove: [] as number[] }));
vi.mock("../../bridge/api", () => {
  const item = (id: number) => ({
    id,
    kind: "text",
    createdAt: 0,
    usedAt: 0,
    title: null,
    preview: `item ${id}`,
    text: null,
    html: null,
    hasHtml: false,
    files: [],
    image: null,
    sourceApp: null,
    charCount: 6,
    pinned: false,
    favorite: false,
    collections: [],
  });
  return {
    api: {
      stack: async () => ({
        items: [10, 20, 30].map(item),
        cursor: 0,
        nextId: 10,
        removeAfterPaste: false,
        loopQueue: false,
      }),
      stackOrder: async (ids: number[]) => void calls.order.push(ids),
      stackRemove: async (id: number) => void calls.remove.push(id),
    },
  };
});
vi.mock("../../bridge", () => ({ onEvent: () => () => {}, errorText: String }));

import StackView from "./index";

const app = {
  go: vi.fn(),
  settings: null,
  handleOutcome: vi.fn(),
  stackCount: 3,
  paused: false,
} as unknown as AppContextValue;

async function renderStack() {
  const view = render(
    <AppContext.Provider value={app}>
      <StackView />
    </AppContext.Provider>,
  );
  await act(async () => {});
  const rows = () => [...view.container.querySelectorAll<HTMLElement>(".stack-row")];
  return { ...view, rows };
}

afterEach(() => {
  cleanup();
  calls.order.length = 0;
  calls.remove.length = 0;
});

describe("StackView", () => {
  it("marks the next item and numbers the rows", async () => {
    const { rows, getAllByLabelText } = await renderStack();
    expect(rows().map((r) => r.querySelector(".row-index")?.textContent)).toEqual(["1", "2", "3"]);
    expect(getAllByLabelText("Next")).toHaveLength(1);
    expect(rows()[0].classList.contains("is-next")).toBe(true);
  });

  it("sends one order per finished drag, and none for a drag back to its place", async () => {
    const { rows } = await renderStack();
    const grip = (i: number) => rows()[i].querySelector(".drag-grip")!;
    const release = () => act(async () => void window.dispatchEvent(new Event("pointerup")));

    fireEvent.pointerDown(grip(0));
    fireEvent.pointerEnter(rows()[1]);
    fireEvent.pointerEnter(rows()[0]);
    await release();
    expect(calls.order).toEqual([]);

    fireEvent.pointerDown(grip(2));
    fireEvent.pointerEnter(rows()[1]);
    fireEvent.pointerEnter(rows()[0]);
    expect(calls.order).toEqual([]);
    await release();
    expect(calls.order).toEqual([[30, 10, 20]]);
  });

  it("moves the highlighted item with Alt and arrows, committing at once", async () => {
    const { container, rows } = await renderStack();
    const view = container.querySelector(".stack-view")!;
    fireEvent.mouseDown(rows()[1].querySelector(".item-row")!);
    fireEvent.keyDown(view, { key: "ArrowUp", altKey: true });
    expect(calls.order).toEqual([[20, 10, 30]]);
    fireEvent.keyDown(view, { key: "ArrowDown" });
    fireEvent.keyDown(view, { key: "Delete" });
    expect(calls.remove).toEqual([10]);
  });
});

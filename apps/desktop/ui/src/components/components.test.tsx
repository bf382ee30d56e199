import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";
import { dropStep, type FileDropEvent } from "./fileDrop";
import { NoticeHost, noticeDuration, notify } from "./notices";
import { NumberField } from "./NumberField";
import { PromptDialog } from "./PromptDialog";
import { moveId, reorderList } from "./reorder";
import { tipPlacement, TooltipLayer } from "./TooltipLayer";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("notices", () => {
  beforeEach(() => vi.useFakeTimers());
  const texts = (root: Element) => [...root.querySelectorAll(".notice-text")].map((n) => n.textContent);

  it("keep at most three, dropping the oldest", () => {
    const { container } = render(<NoticeHost />);
    act(() => ["a", "b", "c", "d"].forEach((text) => notify({ text })));
    expect(texts(container)).toEqual(["b", "c", "d"]);
  });

  it("stay 2.6 s, errors 6 s, with an action 7 s; the action runs", () => {
    const run = vi.fn();
    const { container, getByText } = render(<NoticeHost />);
    act(() => {
      notify({ text: "plain", tone: "ok" });
      notify({ text: "error", tone: "error" });
      notify({ text: "act", tone: "info", action: { label: "Allow…", run } });
    });
    act(() => {
      vi.advanceTimersByTime(2599);
    });
    expect(texts(container)).toEqual(["plain", "error", "act"]);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(texts(container)).toEqual(["error", "act"]);
    fireEvent.click(getByText("Allow…"));
    expect(run).toHaveBeenCalledOnce();
    act(() => {
      vi.advanceTimersByTime(6000 - 2600);
    });
    expect(texts(container)).toEqual(["act"]);
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(texts(container)).toEqual([]);
    expect(noticeDuration({ text: "x", tone: "error", action: { label: "y", run } })).toBe(7000);
  });

  it("without a host, notify does nothing", () => {
    expect(() => notify({ text: "nobody listens" })).not.toThrow();
  });
});

describe("TooltipLayer", () => {
  beforeEach(() => vi.useFakeTimers());

  it("moves title to data-tip and shows it after 420 ms; leaving earlier shows nothing", () => {
    const { getByText, queryByRole } = render(
      <div>
        <TooltipLayer />
        <button title="Hello tip">A</button>
        <span>elsewhere</span>
      </div>,
    );
    const a = getByText("A");
    fireEvent.mouseOver(a);
    expect(a.getAttribute("title")).toBeNull();
    expect(a.getAttribute("data-tip")).toBe("Hello tip");
    act(() => {
      vi.advanceTimersByTime(419);
    });
    fireEvent.mouseOver(getByText("elsewhere"));
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(queryByRole("tooltip")).toBeNull();

    fireEvent.mouseOver(a);
    act(() => {
      vi.advanceTimersByTime(420);
    });
    expect(queryByRole("tooltip")?.textContent).toBe("Hello tip");
    fireEvent.keyDown(window, { key: "x" });
    expect(queryByRole("tooltip")).toBeNull();
  });

  it("goes below elements near the top and keeps its centre 140 px from the edges", () => {
    expect(tipPlacement({ left: 0, width: 20, top: 10, bottom: 40 }, 900)).toEqual({ x: 140, y: 47, side: "below" });
    expect(tipPlacement({ left: 880, width: 20, top: 300, bottom: 330 }, 900)).toEqual({
      x: 760,
      y: 293,
      side: "above",
    });
  });

  it("beside its element, goes to the side with more room, level with the element", () => {
    expect(tipPlacement({ left: 184, width: 32, top: 2, bottom: 30 }, 400, true)).toEqual({
      x: 223,
      y: 16,
      side: "right",
    });
    expect(tipPlacement({ left: 360, width: 28, top: 4, bottom: 28 }, 400, true)).toEqual({
      x: 353,
      y: 16,
      side: "left",
    });
  });
});

describe("watchFileDrop's steps", () => {
  const locate = (x: number) => (x < 100 ? "collection-4" : null);
  const ev = (type: FileDropEvent["type"], x: number, paths: string[] = []): FileDropEvent => ({
    type,
    paths,
    x,
    y: 5,
  });

  it("zone is the data-drop value, 'window' outside any; a drop outside reports null", () => {
    expect(dropStep(ev("enter", 10), locate)).toEqual({ zone: "collection-4" });
    expect(dropStep(ev("over", 500), locate)).toEqual({ zone: "window" });
    expect(dropStep(ev("drop", 500, ["/a"]), locate)).toEqual({ zone: null, drop: { paths: ["/a"], zone: null } });
    expect(dropStep(ev("drop", 10, ["/a"]), locate)).toEqual({
      zone: null,
      drop: { paths: ["/a"], zone: "collection-4" },
    });
    expect(dropStep(ev("leave", 10), locate)).toEqual({ zone: null });
  });
});

describe("reorderList", () => {
  function List({ ids, commit }: { ids: number[]; commit: (o: number[]) => void }) {
    const r = reorderList(ids, commit);
    return (
      <ul>
        {r.order.map((id) => (
          <li key={id} data-testid={`row-${id}`} {...r.row(id)}>
            <span data-testid={`grip-${id}`} {...r.handle(id)} />
            <button data-testid={`up-${id}`} onClick={() => r.nudge(id, -1)} />
            {id}
          </li>
        ))}
      </ul>
    );
  }
  const order = (c: Element) => [...c.querySelectorAll("li")].map((li) => Number(li.textContent));

  it("a drag commits once on release with the new order; dropping back in place commits nothing", () => {
    const commit = vi.fn();
    const { container, getByTestId } = render(<List ids={[1, 2, 3]} commit={commit} />);
    fireEvent.pointerDown(getByTestId("grip-1"));
    fireEvent.pointerEnter(getByTestId("row-3"));
    expect(order(container)).toEqual([2, 3, 1]);
    expect(getByTestId("row-1").hasAttribute("data-dragging")).toBe(true);
    fireEvent.pointerUp(window);
    expect(commit).toHaveBeenCalledExactlyOnceWith([2, 3, 1]);

    cleanup();
    commit.mockClear();
    const again = render(<List ids={[1, 2, 3]} commit={commit} />);
    fireEvent.pointerDown(again.getByTestId("grip-2"));
    fireEvent.pointerEnter(again.getByTestId("row-3"));
    expect(order(again.container)).toEqual([1, 3, 2]);
    // Back over the row that now holds its old place.
    fireEvent.pointerEnter(again.getByTestId("row-3"));
    expect(order(again.container)).toEqual([1, 2, 3]);
    fireEvent.pointerUp(window);
    expect(commit).not.toHaveBeenCalled();
  });

  it("nudges inside the list only, committing at once", () => {
    const commit = vi.fn();
    const { getByTestId } = render(<List ids={[1, 2, 3]} commit={commit} />);
    fireEvent.click(getByTestId("up-1"));
    expect(commit).not.toHaveBeenCalled();
    fireEvent.click(getByTestId("up-3"));
    expect(commit).toHaveBeenCalledExactlyOnceWith([1, 3, 2]);
  });

  it("follows new ids while idle", () => {
    const { container, rerender } = render(<List ids={[1, 2]} commit={() => {}} />);
    rerender(<List ids={[3, 1, 2]} commit={() => {}} />);
    expect(order(container)).toEqual([3, 1, 2]);
    expect(moveId([1, 2, 3], 9, 0)).toEqual([1, 2, 3]);
  });
});

describe("Dialog", () => {
  it("focuses the first field, closes on Escape before other handlers, and gives focus back", () => {
    const outer = vi.fn();
    window.addEventListener("keydown", outer);
    function Host() {
      const [open, setOpen] = useState(false);
      return (
        <div>
          <button onClick={() => setOpen(true)}>open</button>
          {open && (
            <Dialog title="T" onClose={() => setOpen(false)}>
              <input data-testid="field" />
            </Dialog>
          )}
        </div>
      );
    }
    const { getByText, getByTestId, queryByRole } = render(<Host />);
    const opener = getByText("open");
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(getByTestId("field"));
    fireEvent.keyDown(getByTestId("field"), { key: "Escape" });
    expect(queryByRole("dialog")).toBeNull();
    expect(outer).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(opener);
    window.removeEventListener("keydown", outer);
  });

  it("a press on the backdrop closes; one inside the box does not", () => {
    const close = vi.fn();
    const { getByRole } = render(
      <Dialog title="T" onClose={close}>
        <p>x</p>
      </Dialog>,
    );
    fireEvent.mouseDown(getByRole("dialog"));
    expect(close).not.toHaveBeenCalled();
    fireEvent.mouseDown(getByRole("dialog").parentElement as HTMLElement);
    expect(close).toHaveBeenCalledOnce();
  });
});

describe("PromptDialog", () => {
  it("Enter submits; a failure keeps it open and shows the error; success closes", async () => {
    const submit = vi.fn().mockRejectedValueOnce("Name taken").mockResolvedValueOnce(undefined);
    const close = vi.fn();
    const { getByRole, findByText } = render(
      <NoticeHost>
        <PromptDialog title="Rename" initial="a" confirm="Save" onSubmit={submit} onClose={close} />
      </NoticeHost>,
    );
    const field = getByRole("dialog").querySelector("input") as HTMLInputElement;
    fireEvent.input(field, { target: { value: "b" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await findByText("Name taken");
    expect(close).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    await vi.waitFor(() => expect(close).toHaveBeenCalledOnce());
    expect(submit.mock.calls).toEqual([["b"], ["b"]]);
  });

  it("multi-line form submits with Ctrl+Enter only", async () => {
    const submit = vi.fn().mockResolvedValue(undefined);
    const { getByRole } = render(
      <PromptDialog title="Edit" multiline confirm="Save" onSubmit={submit} onClose={() => {}} />,
    );
    const area = getByRole("dialog").querySelector("textarea") as HTMLTextAreaElement;
    fireEvent.keyDown(area, { key: "Enter" });
    expect(submit).not.toHaveBeenCalled();
    fireEvent.keyDown(area, { key: "Enter", ctrlKey: true });
    expect(submit).toHaveBeenCalledOnce();
  });
});

describe("NumberField", () => {
  // A parent that keeps the value, can redraw itself with the same value, and can set another.
  function Host({ onValue }: { onValue: (n: number) => void }) {
    const [value, setValue] = useState(3);
    const [, setTick] = useState(0);
    return (
      <>
        <NumberField
          aria-label="Digits"
          value={value}
          read={(t) => Math.min(8, Math.max(1, Math.trunc(Number(t)) || 1))}
          onValue={(n) => {
            onValue(n);
            setValue(n);
          }}
        />
        <button onClick={() => setTick((t) => t + 1)}>redraw</button>
        <button onClick={() => setValue(5)}>set 5</button>
      </>
    );
  }

  it("keeps the typed text through redraws, applies each key, and shows the applied value when left", async () => {
    const onValue = vi.fn();
    const { getByLabelText, getByText } = render(<Host onValue={onValue} />);
    const field = getByLabelText("Digits") as HTMLInputElement;
    for (const [typed, applied] of [
      ["", 1],
      ["12", 8],
      ["6", 6],
    ] as const) {
      fireEvent.input(field, { target: { value: typed } });
      expect(onValue).toHaveBeenLastCalledWith(applied);
      fireEvent.click(getByText("redraw"));
      await act(async () => {});
      expect(field.value).toBe(typed);
    }
    fireEvent.input(field, { target: { value: "12" } });
    fireEvent.blur(field);
    await act(async () => {});
    expect(field.value).toBe("8");
  });

  it("shows a value set from outside in place of the typed text", async () => {
    const { getByLabelText, getByText } = render(<Host onValue={() => {}} />);
    const field = getByLabelText("Digits") as HTMLInputElement;
    fireEvent.input(field, { target: { value: "4" } });
    fireEvent.click(getByText("set 5"));
    await act(async () => {});
    expect(field.value).toBe("5");
  });
});

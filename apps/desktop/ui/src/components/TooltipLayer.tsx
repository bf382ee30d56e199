// Tooltips for every element with a title or data-tip: the title moves to data-tip so the system's
// own tooltip never shows; the tip appears after 420 ms, above the element (below near the top).
// Inside an element marked data-tip-beside (the island's header, with its icon row right below)
// it appears beside the element instead, on the side with more room.
import { useEffect, useState } from "preact/hooks";

export const TOOLTIP_DELAY_MS = 420;

type Side = "above" | "below" | "left" | "right";

interface Tip {
  text: string;
  x: number;
  y: number;
  side: Side;
}

type Box = { left: number; width: number; top: number; bottom: number };

/** Where a tip for an element's box goes in a window of the given width: the point of the tip's
 *  edge that faces the element, and the side it is on. */
export function tipPlacement(rect: Box, windowWidth: number, beside = false): { x: number; y: number; side: Side } {
  if (beside) {
    const right = rect.left + rect.width;
    const y = (rect.top + rect.bottom) / 2;
    return windowWidth - right >= rect.left
      ? { x: right + 7, y, side: "right" }
      : { x: rect.left - 7, y, side: "left" };
  }
  const centre = rect.left + rect.width / 2;
  const x = Math.min(Math.max(centre, 140), Math.max(140, windowWidth - 140));
  const below = rect.top < 56;
  return { x, y: below ? rect.bottom + 7 : rect.top - 7, side: below ? "below" : "above" };
}

function tipTarget(node: EventTarget | null): HTMLElement | null {
  let el = node instanceof Element ? node : null;
  while (el) {
    if (el instanceof HTMLElement && (el.hasAttribute("title") || el.hasAttribute("data-tip"))) return el;
    el = el.parentElement;
  }
  return null;
}

export function TooltipLayer() {
  const [tip, setTip] = useState<Tip | null>(null);

  useEffect(() => {
    let current: HTMLElement | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const hide = () => {
      clearTimeout(timer);
      timer = undefined;
      setTip(null);
    };
    const over = (e: MouseEvent) => {
      const el = tipTarget(e.target);
      if (el === current) return;
      hide();
      current = el;
      if (!el) return;
      const title = el.getAttribute("title");
      if (title !== null) {
        el.setAttribute("data-tip", title);
        el.removeAttribute("title");
      }
      timer = setTimeout(() => {
        if (!el.isConnected) return;
        const text = el.getAttribute("data-tip") ?? "";
        if (!text) return;
        const place = tipPlacement(
          el.getBoundingClientRect(),
          window.innerWidth,
          el.closest("[data-tip-beside]") !== null,
        );
        setTip({ text, ...place });
      }, TOOLTIP_DELAY_MS);
    };
    const dismiss = () => {
      hide();
      current = null;
    };
    document.addEventListener("mouseover", over);
    window.addEventListener("mousedown", dismiss, true);
    window.addEventListener("keydown", dismiss, true);
    window.addEventListener("blur", dismiss);
    return () => {
      hide();
      document.removeEventListener("mouseover", over);
      window.removeEventListener("mousedown", dismiss, true);
      window.removeEventListener("keydown", dismiss, true);
      window.removeEventListener("blur", dismiss);
    };
  }, []);

  if (!tip) return null;
  return (
    <div
      class={`tooltip anim-fade is-${tip.side}`}
      role="tooltip"
      // A tip on the left is held by its right edge: held by its left, it would wrap to the narrow
      // room between that point and the window's edge.
      style={
        tip.side === "left"
          ? { right: `${window.innerWidth - tip.x}px`, top: `${tip.y}px` }
          : { left: `${tip.x}px`, top: `${tip.y}px` }
      }
    >
      {tip.text}
    </div>
  );
}

// Tooltips for every element with a title or data-tip: the title moves to data-tip so the system's
// own tooltip never shows; the tip appears after 420 ms, above the element (below near the top).
import { useEffect, useState } from "preact/hooks";

export const TOOLTIP_DELAY_MS = 420;

interface Tip {
  text: string;
  x: number;
  y: number;
  below: boolean;
}

/** Where a tip for an element's box goes in a window of the given width. */
export function tipPlacement(rect: { left: number; width: number; top: number; bottom: number }, windowWidth: number) {
  const centre = rect.left + rect.width / 2;
  const x = Math.min(Math.max(centre, 140), Math.max(140, windowWidth - 140));
  const below = rect.top < 56;
  return { x, y: below ? rect.bottom + 7 : rect.top - 7, below };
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
        const place = tipPlacement(el.getBoundingClientRect(), window.innerWidth);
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
      class={`tooltip anim-fade${tip.below ? " is-below" : ""}`}
      role="tooltip"
      style={{ left: `${tip.x}px`, top: `${tip.y}px` }}
    >
      {tip.text}
    </div>
  );
}

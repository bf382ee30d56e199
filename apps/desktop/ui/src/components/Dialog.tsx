// A modal window over a dimmed, blurred backdrop. Escape closes it before any other handler sees
// the key; a press on the backdrop closes it; focus returns where it was.
import type { ComponentChildren } from "preact";
import { X } from "lucide-preact";
import { useEffect, useRef } from "preact/hooks";
import { tr } from "../texts";
import { IconButton } from "./IconButton";

export interface DialogProps {
  title: string;
  onClose: () => void;
  width?: number;
  children?: ComponentChildren;
}

const AUTOFOCUS = 'input:not([type="hidden"]), textarea, button[data-autofocus]';

export function Dialog({ title, onClose, width = 460, children }: DialogProps) {
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    box.current?.querySelector<HTMLElement>(AUTOFOCUS)?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      close.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      if (before && before.isConnected) before.focus();
    };
  }, []);

  return (
    <div
      class="dialog-backdrop anim-fade"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close.current();
      }}
    >
      <div
        ref={box}
        class="dialog anim-pop"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        style={{ width: `${width}px` }}
      >
        <div class="dialog-header">
          <h2>{title}</h2>
          <IconButton label={tr("Close")} onClick={() => close.current()}>
            <X size={15} />
          </IconButton>
        </div>
        <div class="dialog-body">{children}</div>
      </div>
    </div>
  );
}

// The header of every view: the view's own controls, a grip to move the window, the paused chip
// and the view navigation.
import type { ComponentChildren } from "preact";
import { GripVertical, Pause } from "lucide-preact";
import { useApp } from "../app/AppContext";
import { VIEWS } from "../app/views";
import { withMod } from "../lib/format";
import { tr } from "../texts";
import { IconButton } from "./IconButton";

export function ViewHeader({ children }: { children?: ComponentChildren }) {
  const { view, go, paused, setPaused, stackCount } = useApp();
  return (
    <header class="view-header" data-drag-region>
      <div class="view-header-main">{children}</div>
      <span class="grip" data-grip data-drag-region title={tr("Drag here to move the window")}>
        <GripVertical size={15} />
      </span>
      {paused && (
        <button
          type="button"
          class="chip chip-paused"
          title={tr("Clipboard history is paused – click to resume")}
          onClick={() => void setPaused(false)}
        >
          <Pause size={12} />
          {tr("Paused")}
        </button>
      )}
      <nav class="view-nav" aria-label={tr("Views")}>
        {VIEWS.map((entry) => (
          <IconButton
            key={entry.id}
            label={`${tr(entry.label)}  ${withMod(entry.key)}`}
            active={view === entry.id}
            badge={entry.id === "stack" ? stackCount : undefined}
            onClick={() => go(entry.id)}
          >
            <entry.icon size={16} />
          </IconButton>
        ))}
      </nav>
    </header>
  );
}

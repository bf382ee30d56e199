// The searchable pop-up menu of everything that can be done with the selected items.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { Search } from "lucide-preact";
import { fuzzyScore } from "../../palette";
import { tr } from "../../texts";
import { ActionIcon } from "./ActionIcon";
import type { MenuAction } from "./itemActions";
import { filterEntries } from "./menuSearch";

export interface ActionMenuProps {
  title: string;
  entries: readonly MenuAction[];
  onClose: () => void;
}

export function ActionMenu({ title, entries, onClose }: ActionMenuProps) {
  const [search, setSearch] = useState("");
  const [active, setActive] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const shown = filterEntries(entries, search, fuzzyScore, tr);

  useEffect(() => input.current?.focus(), []);
  useEffect(() => {
    const outside = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener("mousedown", outside, true);
    return () => document.removeEventListener("mousedown", outside, true);
  }, [onClose]);
  useLayoutEffect(() => {
    box.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView({ block: "nearest" });
  }, [active, search]);

  const runEntry = (entry: MenuAction | undefined) => {
    if (!entry) return;
    onClose();
    void entry.run();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      setActive((i) => Math.max(0, Math.min(shown.length - 1, i + (e.key === "ArrowDown" ? 1 : -1))));
    } else if (e.key === "Enter") {
      runEntry(shown[active]);
    } else if (e.key === "Escape" || (e.ctrlKey && e.key.toLowerCase() === "k")) {
      onClose();
    } else {
      return;
    }
    e.preventDefault();
    e.stopPropagation();
  };

  return (
    <div class="action-menu anim-pop" ref={box} role="dialog" aria-label={title} onKeyDown={onKeyDown}>
      <div class="action-menu-title">{title}</div>
      <div class="action-menu-list scroll" role="listbox">
        {shown.length === 0 && <div class="action-menu-empty">{tr("No matching action")}</div>}
        {shown.map((entry, i) => (
          <div key={entry.id}>
            {!search.trim() && (i === 0 || shown[i - 1].section !== entry.section) && (
              <div class="section-heading">{tr(entry.section)}</div>
            )}
            <div
              class={`action-entry${i === active ? " is-highlighted" : ""}${entry.danger ? " is-danger" : ""}`}
              role="option"
              aria-selected={i === active}
              data-index={i}
              onMouseMove={() => setActive(i)}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => runEntry(entry)}
            >
              <ActionIcon name={entry.icon} />
              <span class="action-label">{entry.label}</span>
              {entry.kbd && <kbd>{entry.kbd}</kbd>}
            </div>
          </div>
        ))}
      </div>
      <div class="action-menu-search">
        <Search size={14} />
        <input
          ref={input}
          class="action-menu-input"
          value={search}
          placeholder={tr("Search actions…")}
          aria-label={tr("Search actions…")}
          spellcheck={false}
          onInput={(e) => {
            setSearch((e.target as HTMLInputElement).value);
            setActive(0);
          }}
        />
      </div>
    </div>
  );
}

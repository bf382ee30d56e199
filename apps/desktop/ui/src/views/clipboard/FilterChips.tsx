// The kind filter chips above the list.
import { tr } from "../../texts";

export const KIND_FILTERS: readonly [string | null, string, string][] = [
  [null, "All", "Everything you copied"],
  ["text", "Text", "Only text"],
  ["image", "Images", "Only images and screenshots"],
  ["url", "Links", "Only links"],
  ["files", "Files", "Only copied files"],
  ["code", "Code", "Only code"],
  ["favorites", "Favorites", "Only starred entries"],
];

export function FilterChips({ value, onChange }: { value: string | null; onChange: (value: string | null) => void }) {
  return (
    <div class="filter-chips" role="tablist">
      {KIND_FILTERS.map(([v, label, tip]) => (
        <button
          key={label}
          type="button"
          role="tab"
          class={`chip filter-chip${v === value ? " is-active" : ""}`}
          aria-selected={v === value}
          title={tr("{tip} · ← → to switch", { tip: tr(tip) })}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => onChange(v)}
        >
          {tr(label)}
        </button>
      ))}
    </div>
  );
}

import type { ComponentChildren } from "preact";

export interface Segment<T extends string> {
  value: T;
  label: ComponentChildren;
  title?: string;
}

export interface SegmentedProps<T extends string> {
  value: T;
  options: ReadonlyArray<Segment<T>>;
  onChange: (value: T) => void;
  label?: string;
}

function Choices<T extends string>({ value, options, onChange, label, pill }: SegmentedProps<T> & { pill: boolean }) {
  return (
    <div class={pill ? "pill-toggle" : "segmented"} role="group" aria-label={label} title={pill ? label : undefined}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          title={o.title}
          aria-label={o.title}
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

/** A row of mutually exclusive buttons. */
export function Segmented<T extends string>(props: SegmentedProps<T>) {
  return <Choices {...props} pill={false} />;
}

/** The small round form of Segmented, used in footers. */
export function PillToggle<T extends string>(props: SegmentedProps<T>) {
  return <Choices {...props} pill={true} />;
}

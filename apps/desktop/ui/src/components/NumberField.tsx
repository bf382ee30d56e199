import type { JSX } from "preact";
import { useState } from "preact/hooks";

export type NumberFieldProps<T extends number | null> = Omit<
  JSX.InputHTMLAttributes<HTMLInputElement>,
  "value" | "type" | "onInput" | "onChange" | "onBlur"
> & {
  value: T;
  /** What a typed text means for this field: its limits, and what an empty field is. */
  read: (typed: string) => T;
  onValue: (value: T) => void;
};

/**
 * A number input whose text survives redraws. Each key applies what the field reads from the
 * typed text; the typed text stays on screen while it still reads as the applied value (a
 * redraw of the page, or a value capped at its limit, does not replace it), and leaving the
 * field or Enter shows the applied value. A value set from outside replaces the text.
 */
export function NumberField<T extends number | null>({
  value,
  read,
  onValue,
  class: extra,
  ...rest
}: NumberFieldProps<T>) {
  const [typed, setTyped] = useState<string | null>(null);
  const applied = value === null ? "" : String(value);
  const shown = typed !== null && read(typed) === value ? typed : applied;
  const settle = (input: HTMLInputElement) => {
    setTyped(null);
    // Also clears a text the browser holds but does not report (a lone "-").
    input.value = applied;
  };
  return (
    <input
      {...rest}
      type="number"
      class={`input${extra ? ` ${extra}` : ""}`}
      value={shown}
      onInput={(e) => {
        const text = (e.currentTarget as HTMLInputElement).value;
        setTyped(text);
        onValue(read(text));
      }}
      onChange={(e) => settle(e.currentTarget as HTMLInputElement)}
      onBlur={(e) => settle(e.currentTarget as HTMLInputElement)}
    />
  );
}

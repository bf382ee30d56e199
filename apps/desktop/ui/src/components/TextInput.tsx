import type { JSX } from "preact";

export type TextInputProps = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, "onInput" | "value" | "type"> & {
  value: string | number;
  onValue?: (value: string) => void;
  // Numbers go into NumberField, which keeps the typed text through redraws.
  type?: "text" | "search" | "password";
};

/** One-line text input. */
export function TextInput({ value, onValue, class: extra, type = "text", ...rest }: TextInputProps) {
  return (
    <input
      {...rest}
      type={type}
      class={`input${extra ? ` ${extra}` : ""}`}
      value={value}
      spellcheck={false}
      onInput={(e) => onValue?.((e.currentTarget as HTMLInputElement).value)}
    />
  );
}

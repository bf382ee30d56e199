import type { JSX } from "preact";

export type TextInputProps = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, "onInput" | "value" | "type"> & {
  value: string | number;
  onValue?: (value: string) => void;
  type?: "text" | "number" | "search" | "password";
};

/** One-line text or number input. */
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

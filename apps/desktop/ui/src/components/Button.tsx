import type { ComponentChildren, JSX } from "preact";

export type ButtonProps = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, "size"> & {
  variant?: "default" | "primary" | "ghost" | "danger";
  size?: "sm" | "md";
  kbd?: string;
  children?: ComponentChildren;
};

/** A text button; `kbd` shows a key hint in a key cap on the right. */
export function Button({ variant = "default", size = "md", kbd, children, class: extra, type, ...rest }: ButtonProps) {
  const cls = `btn${variant === "default" ? "" : ` btn-${variant}`}${size === "sm" ? " btn-sm" : ""}${extra ? ` ${extra}` : ""}`;
  return (
    <button type={(type as "button" | "submit" | undefined) ?? "button"} class={cls} {...rest}>
      {children}
      {kbd && <kbd>{kbd}</kbd>}
    </button>
  );
}

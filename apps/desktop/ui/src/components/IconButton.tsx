import type { ComponentChildren } from "preact";

export interface IconButtonProps {
  label: string;
  active?: boolean;
  badge?: number;
  onClick?: (e: MouseEvent) => void;
  disabled?: boolean;
  children: ComponentChildren;
  class?: string;
}

/** A square icon button; its label is the tooltip and the accessible name. */
export function IconButton({ label, active, badge, onClick, disabled, children, class: extra }: IconButtonProps) {
  return (
    <button
      type="button"
      class={`icon-btn${active ? " is-active" : ""}${extra ? ` ${extra}` : ""}`}
      title={label}
      aria-label={label}
      aria-pressed={active === undefined ? undefined : active}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
      {badge ? <span class="badge">{badge}</span> : null}
    </button>
  );
}

// The footer of a view: key hints on the left, the view's own element and the toggles on the right.
import type { ComponentChildren } from "preact";
import { tr } from "../texts";
import { FooterToggles } from "./FooterToggles";

export type KeyHint = readonly [key: string, label: string];

export function ViewFooter({ hints = [], children }: { hints?: readonly KeyHint[]; children?: ComponentChildren }) {
  return (
    <footer class="view-footer">
      <div class="footer-hints">
        {hints.map(([key, label]) => (
          <span key={key + label} class="footer-hint" title={tr("Shortcut: {key}", { key })}>
            <kbd>{key}</kbd>
            {label}
          </span>
        ))}
      </div>
      <div class="footer-right">
        {children}
        <FooterToggles />
      </div>
    </footer>
  );
}

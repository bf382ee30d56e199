import type { ComponentChildren } from "preact";

export function SettingRow({ label, hint, children }: { label: string; hint?: string; children?: ComponentChildren }) {
  return (
    <div class="setting-row">
      <div>
        <div class="setting-label">{label}</div>
        {hint && <div class="setting-hint">{hint}</div>}
      </div>
      <div class="setting-controls">{children}</div>
    </div>
  );
}

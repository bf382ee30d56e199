// The icon of an item kind in its kind colour, and the tinted badge that holds it.
import { kindColor } from "../style/colors";
import { AlignLeft, Braces, Code, Files, Image, Link, Palette, Table, Type, type LucideIcon } from "lucide-preact";

const ICONS: Record<string, LucideIcon> = {
  text: AlignLeft,
  rich: Type,
  url: Link,
  code: Code,
  color: Palette,
  table: Table,
  image: Image,
  files: Files,
};

export function KindIcon({ kind, size = 15 }: { kind: string; size?: number }) {
  const Icon = ICONS[kind] ?? Braces;
  return <Icon size={size} style={{ color: kindColor(kind), flexShrink: 0 }} aria-hidden="true" />;
}

// A colour only reaches the style when the browser accepts it as a colour, and only through
// the style property, never as CSS text.
export function cssColor(value: string | null | undefined): string | null {
  const v = (value ?? "").trim();
  if (!v || typeof CSS === "undefined" || !CSS.supports("color", v)) return null;
  return v;
}

export function KindBadge({ kind, color, size = 30 }: { kind: string; color?: string | null; size?: number }) {
  const swatch = kind === "color" ? cssColor(color) : null;
  const box = { width: size, height: size, borderRadius: Math.round(size * 0.27) };
  if (swatch) return <span class="kind-badge is-swatch" style={{ ...box, background: swatch }} />;
  return (
    <span class="kind-badge" style={{ ...box, background: `color-mix(in srgb, ${kindColor(kind)} 14%, transparent)` }}>
      <KindIcon kind={kind} size={Math.round(size / 2)} />
    </span>
  );
}

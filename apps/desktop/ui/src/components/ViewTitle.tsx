import type { LucideIcon } from "lucide-preact";

export interface ViewTitleProps {
  icon: LucideIcon;
  title: string;
  sub?: string;
}

export function ViewTitle({ icon: Icon, title, sub }: ViewTitleProps) {
  return (
    <div class="view-title" data-drag-region>
      <Icon size={17} class="accent" />
      <h1>{title}</h1>
      {sub && <span class="view-sub">{sub}</span>}
    </div>
  );
}

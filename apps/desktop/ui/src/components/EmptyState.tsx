import type { LucideIcon } from "lucide-preact";

export interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  text?: string;
}

export function EmptyState({ icon: Icon, title, text }: EmptyStateProps) {
  return (
    <div class="empty-state">
      <div class="empty-tile">
        <Icon size={22} />
      </div>
      <div class="empty-title">{title}</div>
      {text && <div class="empty-text">{text}</div>}
    </div>
  );
}

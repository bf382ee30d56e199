// The application's logo: a tilted card behind an accent clipboard with two text bars.
export function AppLogo({ size = 56 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true" class="app-logo">
      <rect
        x="14"
        y="10"
        width="34"
        height="42"
        rx="7"
        transform="rotate(-10 31 31)"
        fill="var(--surface-3)"
        stroke="var(--border-strong)"
      />
      <rect x="18" y="14" width="32" height="42" rx="7" fill="var(--accent)" />
      <rect x="26" y="10" width="16" height="8" rx="3" fill="var(--on-accent)" opacity=".85" />
      <rect x="24" y="28" width="20" height="4" rx="2" fill="var(--on-accent)" opacity=".75" />
      <rect x="24" y="37" width="14" height="4" rx="2" fill="var(--on-accent)" opacity=".55" />
    </svg>
  );
}

// The peek window's page (placeholder until it is built).
export default function PeekPage() {
  return <div class="panel" />;
}

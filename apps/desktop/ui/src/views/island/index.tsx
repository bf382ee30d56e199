// The island window's page (placeholder until it is built).
export default function IslandPage() {
  return <div class="island-placeholder" />;
}

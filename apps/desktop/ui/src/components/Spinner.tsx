export function Spinner() {
  return <span class="spinner" role="progressbar" aria-busy="true" />;
}

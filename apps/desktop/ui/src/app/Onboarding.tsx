// Where the first-run dialog goes; the settings view supplies it. Until then nothing is shown.
export function Onboarding(_props: { onDone: () => Promise<unknown> }) {
  return null;
}

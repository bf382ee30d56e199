// The palette's group names (titles, subtitles and keywords are in PALETTE_GERMAN).
export const PALETTE: Readonly<Record<string, string>> = {
  Images: "Bilder",
  Stack: "Stapel",
  Organize: "Organisieren",
  Automation: "Automatisierung",
  App: "App",
};

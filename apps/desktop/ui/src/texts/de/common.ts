// The shell, its shared components and texts used by several views.
export const COMMON: Readonly<Record<string, string>> = {
  // views and navigation
  "Clipboard history": "Ablage-Verlauf",
  "Paste Stack – paste several items in order": "Einfüge-Stapel – mehrere Einträge nacheinander einfügen",
  Collections: "Sammlungen",
  "Snippets – reusable texts": "Textbausteine – wiederverwendbare Texte",
  "Image Studio – resize, convert, compress": "Image Studio – skalieren, umwandeln, komprimieren",
  "Droplets – drop images, get results": "Droplets – Bilder ablegen, Ergebnis bekommen",
  "Actions – workflows & terminal commands": "Aktionen – Workflows & Terminal-Befehle",
  Settings: "Einstellungen",
  Views: "Ansichten",

  // shell notices and errors
  Copied: "Kopiert",
  "Allow…": "Erlauben…",
  "Clipboard history paused": "Ablage-Verlauf pausiert",
  "Recording again": "Zeichnet wieder auf",
  "The disk is full: new copies are not being saved until space is freed.":
    "Der Datenträger ist voll: Neue Kopien werden erst wieder gespeichert, wenn Platz frei wird.",
  "Something went wrong.": "Etwas ist schiefgelaufen.",
  "“{name}” needs the desktop app (browser preview).": "„{name}“ braucht die Desktop-App (Browser-Vorschau).",
  "The connection to VORLIX was lost.": "Die Verbindung zu VORLIX ist abgerissen.",

  // header, footer and their toggles
  "Drag here to move the window": "Hier ziehen, um das Fenster zu verschieben",
  Paused: "Pausiert",
  "Clipboard history is paused – click to resume": "Der Ablage-Verlauf ist pausiert – klicken zum Fortsetzen",
  "Shortcut: {key}": "Kurzbefehl: {key}",
  "Keep open": "Fixieren",
  "Keep open (no folding up when you click elsewhere or paste)":
    "Fixieren (nicht einklappen, wenn du woanders klickst oder einfügst)",
  "Kept open – click to fold up on focus loss again": "Fixiert – klicken, damit es beim Fokuswechsel wieder einklappt",
  Language: "Sprache",
  Deutsch: "Deutsch",
  English: "Englisch",
  Appearance: "Erscheinungsbild",
  Light: "Hell",
  Dark: "Dunkel",

  // dialogs
  Close: "Schließen",
  Cancel: "Abbrechen",
  "Nothing here yet": "Hier ist noch nichts",

  // item kinds
  Text: "Text",
  "Formatted text": "Formatierter Text",
  Link: "Link",
  Code: "Code",
  Color: "Farbe",
  Table: "Tabelle",
  Image: "Bild",
  Files: "Dateien",

  // times
  "just now": "gerade eben",
  "{n} min ago": "vor {n} Min.",
  "{n} h ago": "vor {n} Std.",
  "{n} d ago": "vor {n} T.",

  // core terms used across views
  Clipboard: "Ablage",
  Paste: "Einfügen",
  Copy: "Kopieren",
  "Paste Stack": "Einfüge-Stapel",
  Snippets: "Textbausteine",
  "Image Studio": "Image Studio",
  Droplets: "Droplets",
  Workflows: "Workflows",
  Actions: "Aktionen",
  Favorites: "Favoriten",
  Pinned: "Angeheftet",
};

// German texts of the island page.
export const ISLAND: Readonly<Record<string, string>> = {
  "Copied – paste it yourself with Ctrl+V.": "Kopiert – füge es selbst mit Strg+V ein.",
  "Close · Esc": "Schließen · Esc",
  "Open VORLIX (all entries and actions)": "VORLIX öffnen (alle Einträge und Aktionen)",
  "Click to paste": "Zum Einfügen klicken",
  "Nothing copied yet.": "Noch nichts kopiert.",
  "Paste: {text}": "Einfügen: {text}",
  "More actions": "Weitere Aktionen",
  "Copy to the clipboard without pasting": "In die Zwischenablage kopieren, ohne einzufügen",
  "Copy only": "Nur kopieren",
  "This desktop does not let VORLIX press keys: a click only copies – then press Ctrl+V.":
    "Diese Arbeitsumgebung lässt VORLIX keine Tasten drücken: Ein Klick kopiert nur – drücke dann Strg+V.",
};

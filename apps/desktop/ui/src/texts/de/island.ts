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
  "Paste on click needs the Accessibility permission. Until then a click only copies – then press Ctrl+V.": "Einfügen per Klick braucht die Bedienungshilfen-Berechtigung. Bis dahin kopiert ein Klick nur – drücke dann Strg+V.",
};

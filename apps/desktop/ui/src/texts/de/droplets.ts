// The droplets view, its editor and result panel.
export const DROPLETS: Readonly<Record<string, string>> = {
  "Drop files on a droplet – get finished files back":
    "Dateien auf ein Droplet ziehen – fertige Dateien zurückbekommen",
  "New droplet": "Neues Droplet",
  "Originals are never modified – results go to a separate folder":
    "Originale bleiben unverändert – Ergebnisse landen in einem eigenen Ordner",
  "Restore {n} built-in droplet": "{n} eingebautes Droplet wiederherstellen",
  "Restore {n} built-in droplets": "{n} eingebaute Droplets wiederherstellen",
  "Delete droplet": "Droplet löschen",
  "Delete droplet “{name}”?": "Droplet „{name}“ löschen?",
  "Remove droplet “{name}”? You can bring back built-in droplets at the bottom of this page.":
    "Droplet „{name}“ entfernen? Eingebaute Droplets kannst du unten auf dieser Seite zurückholen.",
  "Drop the files onto a droplet card.": "Zieh die Dateien auf eine Droplet-Karte.",
  "→ “VORLIX Output” next to the files": "→ „VORLIX Output“ neben den Dateien",
  "Any file": "Jede Datei",
  "Skipped (not supported by this droplet):": "Übersprungen (von diesem Droplet nicht unterstützt):",
  "Droplet saved": "Droplet gespeichert",
  "Droplet duplicated": "Droplet dupliziert",
  "Steps (in order)": "Schritte (der Reihe nach)",
  "ZIP/PDF must be the last step. Image and text steps can’t be mixed.":
    "ZIP/PDF muss der letzte Schritt sein. Bild- und Textschritte lassen sich nicht mischen.",
  "My Droplet": "Mein Droplet",
  "Custom image workflow": "Eigener Bild-Ablauf",
  Resize: "Skalieren",
  "Convert format": "Format umwandeln",
  Compress: "Komprimieren",
  "Pack into ZIP": "In ZIP packen",
  "Combine into PDF": "Zu PDF zusammenfassen",
  quality: "Qualität",
  "Quality ≤{q}, ≤{kb} KB": "Qualität ≤{q}, ≤{kb} KB",
  "Quality {q}": "Qualität {q}",
  "Rotate {deg}°": "Drehen {deg}°",
  "Name: {pattern}": "Name: {pattern}",
  "Clean text": "Text bereinigen",
  "File name": "Dateiname",
};

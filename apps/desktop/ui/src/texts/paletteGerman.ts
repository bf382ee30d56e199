// German titles, subtitles and keywords of the palette commands, by command id.
export interface PaletteGerman {
  readonly title: string;
  readonly subtitle: string;
  readonly keywords: string;
}

export const PALETTE_GERMAN: Readonly<Record<string, PaletteGerman>> = {
  "view.clipboard": {
    title: "Ablage-Verlauf öffnen",
    subtitle: "Alles, was du kopiert hast – Text, Bilder, Links, Dateien",
    keywords: "verlauf ablage zwischenablage kopiert",
  },
  "filter.images": {
    title: "Bilder zeigen",
    subtitle: "Nur Bilder und Screenshots",
    keywords: "bilder fotos screenshots",
  },
  "filter.links": { title: "Links zeigen", subtitle: "Nur URLs", keywords: "links adressen web" },
  "filter.text": { title: "Text zeigen", subtitle: "Nur Texteinträge", keywords: "text wörter" },
  "filter.files": { title: "Dateien zeigen", subtitle: "Nur kopierte Dateien", keywords: "dateien dokumente" },
  "filter.favorites": {
    title: "Favoriten zeigen",
    subtitle: "Markierte Einträge",
    keywords: "favoriten stern gemerkt",
  },
  "clipboard.pause": {
    title: "Ablage-Verlauf pausieren",
    subtitle: "Nichts aufzeichnen, bis du fortsetzt",
    keywords: "pause privat stopp",
  },
  "clipboard.clear": {
    title: "Verlauf löschen…",
    subtitle: "Alles löschen, auch Angeheftetes (mit Rückfrage)",
    keywords: "löschen leeren entfernen",
  },
  "images.compress": {
    title: "Bilder komprimieren",
    subtitle: "Kleinere Dateien, echte Größen sichtbar",
    keywords: "komprimieren verkleinern optimieren kleiner",
  },
  "images.resize": {
    title: "Bildgröße ändern",
    subtitle: "Auf eine Maximalgröße skalieren – z. B. „größe 1920“",
    keywords: "größe skalieren verkleinern breite",
  },
  "images.webp": {
    title: "In WebP umwandeln",
    subtitle: "Modernes Format fürs Web",
    keywords: "umwandeln konvertieren webp format",
  },
  "images.jpg": {
    title: "In JPG umwandeln",
    subtitle: "Universelles Fotoformat",
    keywords: "umwandeln konvertieren jpeg jpg format",
  },
  "images.pdf": {
    title: "Bilder zu PDF zusammenfügen",
    subtitle: "Ein Bild pro Seite",
    keywords: "zusammenfügen pdf dokument",
  },
  "images.studio": {
    title: "Image Studio öffnen",
    subtitle: "Vorlagen: E-Mail, Website, Social, Klein, Hohe Qualität",
    keywords: "vorlagen stapel bilder",
  },
  "text.clean": {
    title: "Text bereinigen",
    subtitle: "Reiner Text, getrimmte Zeilen, keine seltsamen Leerzeichen",
    keywords: "bereinigen säubern aufräumen leerzeichen",
  },
  "text.plain": {
    title: "Formatierung entfernen",
    subtitle: "Als reinen Text einfügen",
    keywords: "unformatiert rein",
  },
  "text.json_pretty": {
    title: "JSON formatieren",
    subtitle: "Mit Einrückung schön darstellen",
    keywords: "json formatieren",
  },
  "text.emails": { title: "E-Mails herausziehen", subtitle: "Jede Adresse im Text", keywords: "mail adressen finden" },
  "text.urls": { title: "Links herausziehen", subtitle: "Jede URL im Text", keywords: "links finden" },
  "text.title": {
    title: "Wörter groß beginnen",
    subtitle: "Jedes Wort Mit Großbuchstaben",
    keywords: "groß klein schreibung",
  },
  "text.upper": { title: "GROSSBUCHSTABEN", subtitle: "In Großbuchstaben umwandeln", keywords: "groß schreibung" },
  "text.lower": { title: "kleinbuchstaben", subtitle: "In Kleinbuchstaben umwandeln", keywords: "klein schreibung" },
  "text.base64_encode": { title: "Base64 kodieren", subtitle: "Text kodieren", keywords: "kodieren" },
  "text.url_encode": { title: "URL-kodieren", subtitle: "Text prozent-kodieren", keywords: "kodieren maskieren" },
  "view.stack": {
    title: "Einfüge-Stapel öffnen",
    subtitle: "Mehrere Einträge sammeln und nacheinander einfügen",
    keywords: "stapel mehrfach sammeln reihe",
  },
  "stack.next": {
    title: "Nächsten vom Stapel einfügen",
    subtitle: "Fügt den nächsten Eintrag ein",
    keywords: "nächster stapel",
  },
  "stack.clear": { title: "Einfüge-Stapel leeren", subtitle: "Neuen Stapel beginnen", keywords: "leeren zurücksetzen" },
  "view.collections": {
    title: "Sammlungen öffnen",
    subtitle: "Projekte, Recherche, Material",
    keywords: "sammlungen ordner projekte",
  },
  "collection.new": { title: "Neue Sammlung", subtitle: "Sammlung anlegen", keywords: "neu anlegen ordner sammlung" },
  "view.snippets": {
    title: "Textbausteine öffnen",
    subtitle: "Wiederverwendbare Texte mit {{Platzhaltern}}",
    keywords: "bausteine vorlagen signatur antworten",
  },
  "snippet.new": {
    title: "Neuer Textbaustein",
    subtitle: "Einen wiederverwendbaren Text speichern",
    keywords: "neu vorlage baustein",
  },
  "view.droplets": {
    title: "Droplets öffnen",
    subtitle: "Dateien ablegen, Ergebnis bekommen",
    keywords: "automatisierung ablauf stapel",
  },
  "files.terminal": {
    title: "Terminal hier öffnen",
    subtitle: "Im Ordner der gewählten Datei",
    keywords: "terminal konsole shell",
  },
  "files.zip": {
    title: "Gewählte Dateien zippen",
    subtitle: "Kopierte Dateien in ein Archiv packen",
    keywords: "archiv packen zip",
  },
  "view.actions": {
    title: "Aktionen öffnen",
    subtitle: "Workflows und gespeicherte Terminal-Befehle",
    keywords: "workflow ablauf automatisierung terminal befehl skript ki",
  },
  "commands.saved": {
    title: "Terminal-Befehle",
    subtitle: "Gespeicherte Befehle – ausführen, einfügen oder im Terminal öffnen",
    keywords: "terminal befehl ausführen skript",
  },
  "workflow.new": {
    title: "Neuer Workflow…",
    subtitle: "Schritt für Schritt bauen oder in Worten beschreiben",
    keywords: "workflow ablauf neu ki beschreiben",
  },
  "view.settings": {
    title: "Einstellungen",
    subtitle: "Kurzbefehle, Datenschutz, Verlauf",
    keywords: "einstellungen optionen",
  },
  "app.quit": { title: "VORLIX beenden", subtitle: "VORLIX vollständig beenden", keywords: "beenden schließen" },
};

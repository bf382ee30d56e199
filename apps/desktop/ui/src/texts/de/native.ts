// Texts the native side produces: names of built-ins and messages. They must match it letter for
// letter (native-texts.json and the native sources are checked in the tests).
export const NATIVE: Readonly<Record<string, string>> = {
  // built-in droplets
  "Web Image": "Web-Bild",
  "Resize to 1920 px, convert to WebP at quality 80 and number the files.":
    "Auf 1920 px verkleinern, in WebP mit Qualität 80 umwandeln und die Dateien nummerieren.",
  "Image Compressor": "Bildkompressor",
  "Keep format and size, re-encode at quality 72. Shows the real savings.":
    "Format und Größe bleiben, neu kodiert mit Qualität 72. Zeigt die echte Ersparnis.",
  "WebP Converter": "WebP-Umwandler",
  "Convert any image to WebP at quality 82.": "Wandelt jedes Bild in WebP mit Qualität 82 um.",
  "Email Attachments": "E-Mail-Anhänge",
  "Max 1600 px JPEG, aiming for ≤ 400 KB each.": "Höchstens 1600 px als JPEG, Ziel je ≤ 400 KB.",
  "Images to PDF": "Bilder zu PDF",
  "Combine images into one PDF, one per A4 page, in drop order.":
    "Fügt die Bilder zu einem PDF zusammen, eines pro A4-Seite, in der Reihenfolge des Ablegens.",
  "File Renamer": "Dateien umbenennen",
  "Copy files with numbered names (date-001.ext). Originals stay untouched.":
    "Kopiert Dateien mit nummerierten Namen (date-001.ext). Die Originale bleiben unberührt.",
  "ZIP Creator": "ZIP erstellen",
  "Pack everything you drop into one ZIP archive.": "Packt alles, was du ablegst, in ein ZIP-Archiv.",
  "Text Cleaner": "Text bereinigen",
  "Clean text files: plain text, trimmed lines, single blank lines.":
    "Bereinigt Textdateien: reiner Text, getrimmte Zeilen, einzelne Leerzeilen.",

  // built-in workflows
  "Small copy + preview PDF": "Kleine Kopie + Vorschau-PDF",
  "A smaller JPG of every image and one PDF of the originals for viewing.":
    "Ein kleineres JPG von jedem Bild und ein PDF der Originale zum Ansehen.",
  "Email-ready ZIP": "ZIP für E-Mails",
  "Images at max 1600 px (≤ 400 KB each), packed into one ZIP.":
    "Bilder mit höchstens 1600 px (je ≤ 400 KB), in ein ZIP gepackt.",
  "Web set (WebP + JPG)": "Web-Set (WebP + JPG)",
  "WebP at 1920 px for the web plus a JPG fallback, both next to the originals.":
    "WebP mit 1920 px fürs Web plus ein JPG als Ausweichformat, beide neben den Originalen.",

  // image presets
  "Email Optimized": "Für E-Mail optimiert",
  "Max 1600 px, JPEG, aims for ≤ 400 KB each": "Höchstens 1600 px, JPEG, Ziel je ≤ 400 KB",
  "Website Optimized": "Für Websites optimiert",
  "Max 1920 px, WebP quality 80": "Höchstens 1920 px, WebP mit Qualität 80",
  "Social Media": "Social Media",
  "Max 1080 px, JPEG quality 86": "Höchstens 1080 px, JPEG mit Qualität 86",
  "Small File": "Kleine Datei",
  "Max 1280 px, WebP, aims for ≤ 150 KB": "Höchstens 1280 px, WebP, Ziel ≤ 150 KB",
  "High Quality": "Hohe Qualität",
  "Original size, same format, quality 92": "Originalgröße, gleiches Format, Qualität 92",

  // built-in terminal commands
  "Ping a host": "Host anpingen",
  "Checks if a server answers.": "Prüft, ob ein Server antwortet.",
  "Local IP address": "Lokale IP-Adresse",
  "Shows this computer’s addresses in the local network.": "Zeigt die Adressen dieses Computers im lokalen Netzwerk.",
  "Biggest items in a folder": "Größte Einträge in einem Ordner",
  "The 15 largest files and folders inside a folder.": "Die 15 größten Dateien und Ordner in einem Ordner.",
  "What uses a port?": "Wer belegt einen Port?",
  "Shows which program listens on a TCP port.": "Zeigt, welches Programm auf einem TCP-Port lauscht.",

  // action names
  "Remove Formatting": "Formatierung entfernen",
  "Trim Whitespace": "Leerraum trimmen",
  "Remove Empty Lines": "Leere Zeilen entfernen",
  "Clean Text": "Text bereinigen",
  UPPERCASE: "GROSSBUCHSTABEN",
  lowercase: "kleinbuchstaben",
  "Title Case": "Wörter groß beginnen",
  "Sort Lines": "Zeilen sortieren",
  "Remove Duplicate Lines": "Doppelte Zeilen entfernen",
  "Extract Emails": "E-Mails herausziehen",
  "Extract URLs": "URLs herausziehen",
  "Extract Phone Numbers": "Telefonnummern herausziehen",
  "JSON Pretty Print": "JSON schön formatieren",
  "JSON Minify": "JSON verdichten",
  "HTML to Text": "HTML zu Text",
  "Convert to Markdown": "In Markdown umwandeln",
  "URL Encode": "URL-kodieren",
  "URL Decode": "URL-dekodieren",
  "Base64 Encode": "Base64 kodieren",
  "Base64 Decode": "Base64 dekodieren",
  "Optimize Images": "Bilder optimieren",
  "Resize Images": "Bildgröße ändern",
  "Compress Images": "Bilder komprimieren",
  "Convert Images": "Bilder umwandeln",
  "Rotate Images": "Bilder drehen",
  "Strip Metadata": "Metadaten entfernen",
  "Combine to PDF": "Zu PDF zusammenfügen",
  "Export as ZIP": "Als ZIP exportieren",
  "Save Images to Folder": "Bilder in Ordner speichern",
  "ZIP Archive": "ZIP-Archiv",
  "Extract Archive": "Archiv entpacken",
  "Batch Rename": "Mehrere umbenennen",
  "Hash File (SHA-256)": "Prüfsumme (SHA-256)",
  "Compare Files": "Dateien vergleichen",
  "Show in Folder": "Im Ordner zeigen",
  "Copy Path": "Pfad kopieren",
  "Copy Filename": "Dateinamen kopieren",
  "Open Terminal Here": "Terminal hier öffnen",

  // paste messages
  "Copied. This desktop does not let VORLIX press keys – press Ctrl+V to paste.":
    "Kopiert. Dieser Desktop lässt VORLIX keine Tasten drücken – zum Einfügen Strg+V drücken.",
  "VORLIX cannot paste for you: this desktop does not let programs press keys (XTest and XInput2 are needed). The content is on the clipboard – press Ctrl+V.":
    "VORLIX kann nicht für dich einfügen: Dieser Desktop lässt Programme keine Tasten drücken (XTest und XInput2 werden gebraucht). Der Inhalt liegt in der Ablage – drück Strg+V.",
  "The paste stack is empty.": "Der Einfüge-Stapel ist leer.",
  "The stack has no text entries to combine.": "Der Stapel hat keine Texteinträge zum Zusammenfügen.",
  "The stack is empty.": "Der Stapel ist leer.",

  // command messages
  "Text actions need a text entry.": "Textaktionen brauchen einen Texteintrag.",
  "The result is empty.": "Das Ergebnis ist leer.",
  "No images selected.": "Keine Bilder ausgewählt.",
  "This file no longer exists.": "Diese Datei gibt es nicht mehr.",
  "This folder no longer exists.": "Diesen Ordner gibt es nicht mehr.",
  "Drop files onto the droplet to run it.": "Leg Dateien auf dem Droplet ab, um es auszuführen.",
  "Drop files on the workflow (or choose files) to run it.":
    "Leg Dateien auf dem Workflow ab (oder wähle Dateien), um ihn auszuführen.",
  "A command needs a title and a command line.": "Ein Befehl braucht einen Titel und eine Befehlszeile.",
  "ZIP and PDF must be the last step": "ZIP und PDF müssen der letzte Schritt sein",

  // assistant messages
  "Add your Anthropic API key in Settings → AI first.":
    "Hinterlege zuerst deinen Anthropic-API-Schlüssel unter Einstellungen → KI.",
  "The API key was rejected – check it in Settings → AI.":
    "Der API-Schlüssel wurde abgelehnt – prüf ihn unter Einstellungen → KI.",
  "Rate limit reached – try again in a moment.": "Anfragelimit erreicht – versuch es gleich noch einmal.",
  "Claude declined this request. Try describing it differently.":
    "Claude hat diese Anfrage abgelehnt. Beschreib es anders.",
  "The answer was too long. Try a shorter description.": "Die Antwort war zu lang. Versuch eine kürzere Beschreibung.",
  "Describe what the workflow should do.": "Beschreib, was der Workflow tun soll.",
  "Describe what the command should do.": "Beschreib, was der Befehl tun soll.",
  "This doesn’t look like an Anthropic API key (it should start with “sk-ant-”).":
    "Das sieht nicht nach einem Anthropic-API-Schlüssel aus (er sollte mit „sk-ant-“ beginnen).",
  "The API key must not contain line breaks or other control characters.":
    "Der API-Schlüssel darf keine Zeilenumbrüche oder anderen Steuerzeichen enthalten.",
};

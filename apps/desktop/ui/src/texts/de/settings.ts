// German texts of the settings view and the welcome dialog.
export const SETTINGS: Readonly<Record<string, string>> = {
  General: "Allgemein",
  Privacy: "Datenschutz",
  History: "Verlauf",
  AI: "KI",
  About: "Über",
  "Changes are saved immediately": "Änderungen werden sofort gespeichert",
  "Language of VORLIX. “System” follows your system language.":
    "Sprache von VORLIX. „System“ folgt der Sprache deines Systems.",
  System: "System",
  "Open VORLIX": "VORLIX öffnen",
  "Global shortcut. If it doesn’t react, another app may use it – pick a different one.":
    "Globales Tastenkürzel. Reagiert es nicht, nutzt es vielleicht eine andere App – wähle ein anderes.",
  "Paste next from stack": "Nächstes aus dem Stapel einfügen",
  "Pastes the next paste-stack item into the front app without opening VORLIX.":
    "Fügt den nächsten Eintrag des Einfüge-Stapels in die vordere App ein, ohne VORLIX zu öffnen.",
  "Press keys…": "Tasten drücken…",
  "Light, dark, or follow the system. Also at the bottom right of every view.":
    "Hell, dunkel oder wie das System. Auch unten rechts in jeder Ansicht.",
  "Island at the top of the screen": "Insel oben am Bildschirm",
  "A small face in the middle of the top edge. It shows what you copy; hover lists your latest entries, a click opens VORLIX.":
    "Ein kleines Gesicht in der Mitte des oberen Rands. Es zeigt, was du kopierst; beim Überfahren erscheinen deine letzten Einträge, ein Klick öffnet VORLIX.",
  "Island face": "Gesicht der Insel",
  "Pixel: a little LED robot that glances around and shows hearts when you copy. Classic: the first, simple eyes.":
    "Pixel: ein kleiner LED-Roboter, der sich umschaut und beim Kopieren Herzen zeigt. Klassisch: die ersten, einfachen Augen.",
  "Pixel robot": "Pixel-Roboter",
  Classic: "Klassisch",
  "Show in taskbar": "In der Taskleiste zeigen",
  "Off: VORLIX lives only in the tray.": "Aus: VORLIX lebt nur im Infobereich.",
  "After copying (Ctrl+C)": "Nach dem Kopieren (Strg+C)",
  "Glass: a large translucent view of what you copied and the last entries. Card: a small card with actions. Neither takes the focus – a click pastes into your app.":
    "Glas: eine große, durchscheinende Ansicht des Kopierten und der letzten Einträge. Karte: eine kleine Karte mit Aktionen. Beide nehmen nicht den Fokus – ein Klick fügt in deine App ein.",
  Glass: "Glas",
  Card: "Karte",
  "After Ctrl+V": "Nach Strg+V",
  "List: Ctrl+V pastes as always, then the latest entries appear small next to the text – a click swaps what was pasted. Open VORLIX: Ctrl+V opens the history instead of pasting.":
    "Liste: Strg+V fügt wie immer ein, dann erscheinen die letzten Einträge klein neben dem Text – ein Klick tauscht das Eingefügte aus. VORLIX öffnen: Strg+V öffnet den Verlauf, statt einzufügen.",
  "Needs a desktop that lets VORLIX press keys (see “Automatic paste” below). Until then Ctrl+V works as usual.":
    "Braucht eine Arbeitsumgebung, in der VORLIX Tasten drücken darf (siehe „Automatisch einfügen“ unten). Bis dahin funktioniert Strg+V wie gewohnt.",
  List: "Liste",
  "Window opacity": "Deckkraft des Fensters",
  "How much of the desktop shows through the VORLIX window and the copy card.":
    "Wie viel vom Schreibtisch durch das VORLIX-Fenster und die Kopierkarte scheint.",
  "Enter pastes into the previous app": "Enter fügt in die vorige App ein",
  "Off: Enter only copies, Ctrl+Enter pastes.": "Aus: Enter kopiert nur, Strg+Enter fügt ein.",
  "Hide when another app is focused": "Ausblenden, wenn eine andere App den Fokus hat",
  "Launch at login": "Bei der Anmeldung starten",
  "Automatic paste": "Automatisch einfügen",
  "Allowed – VORLIX can paste into the front app.": "Erlaubt – VORLIX kann in die vordere App einfügen.",
  "Needs a desktop that lets VORLIX press keys. Without it, VORLIX copies and you press Ctrl+V yourself.":
    "Braucht eine Arbeitsumgebung, in der VORLIX Tasten drücken darf. Sonst kopiert VORLIX, und du drückst selbst Strg+V.",
  Allowed: "Erlaubt",
  "Record clipboard history": "Zwischenablage-Verlauf aufzeichnen",
  "Pause whenever you work with sensitive data.": "Pausiere, wann immer du mit sensiblen Daten arbeitest.",
  "Skip content marked as secret": "Als geheim markierte Inhalte überspringen",
  "Password managers flag copied passwords as concealed. This is the reliable protection – keep it on.":
    "Passwort-Manager kennzeichnen kopierte Passwörter als verborgen. Das ist der verlässliche Schutz – lass ihn an.",
  "Skip text that looks like a password or API key":
    "Text überspringen, der wie ein Passwort oder API-Schlüssel aussieht",
  "Heuristic: random-looking single words and known token formats":
    "Heuristik: zufällig aussehende einzelne Wörter und bekannte Token-Formate",
  ". It can miss passwords and occasionally skip harmless text.":
    ". Sie kann Passwörter übersehen und gelegentlich harmlosen Text überspringen.",
  "Record images": "Bilder aufzeichnen",
  "Largest image to keep": "Größtes Bild, das behalten wird",
  "Uncompressed size; bigger images are not recorded.":
    "Unkomprimierte Größe; größere Bilder werden nicht aufgezeichnet.",
  "Never record from these apps": "Nie aus diesen Apps aufzeichnen",
  "Application ids (desktop file or window class), e.g. org.keepassxc.KeePassXC":
    "Anwendungskennungen (Desktop-Datei oder Fensterklasse), z. B. org.keepassxc.KeePassXC",
  "Checked against the app in front when you copy.": "Wird beim Kopieren mit der vorderen App verglichen.",
  Add: "Hinzufügen",
  "Recently copied from:": "Zuletzt kopiert aus:",
  "VORLIX works fully offline. Clipboard contents never leave this computer, there is no account and no telemetry. Data is stored in":
    "VORLIX arbeitet vollständig offline. Inhalte der Zwischenablage verlassen nie diesen Computer, es gibt kein Konto und keine Telemetrie. Die Daten liegen in",
  "Keep at most": "Höchstens behalten",
  "Pinned, favorite and collection entries never count and are never deleted automatically.":
    "Angeheftete, favorisierte und gesammelte Einträge zählen nie mit und werden nie automatisch gelöscht.",
  Unlimited: "Unbegrenzt",
  "Delete entries older than": "Einträge löschen, die älter sind als",
  "1 day": "1 Tag",
  "{n} days": "{n} Tage",
  "1 year": "1 Jahr",
  Never: "Nie",
  "Stored now": "Jetzt gespeichert",
  "{n} image": "{n} Bild",
  "{n} images": "{n} Bilder",
  "{bytes} of images": "{bytes} an Bildern",
  "Open data folder": "Datenordner öffnen",
  "Clear unsaved entries": "Ungesicherte Einträge leeren",
  "Keeps pinned, favorite and collection entries.": "Behält angeheftete, favorisierte und gesammelte Einträge.",
  "Clear…": "Leeren…",
  "Delete all unsaved clipboard entries?": "Alle ungesicherten Einträge der Zwischenablage löschen?",
  "Delete everything": "Alles löschen",
  "Removes every entry and stored image permanently, including saved ones. Collections stay (empty).":
    "Entfernt jeden Eintrag und jedes gespeicherte Bild endgültig, auch gesicherte. Sammlungen bleiben (leer).",
  "Delete all…": "Alles löschen…",
  "Optional. Describe a workflow or a terminal command in your own words and Claude writes a draft that you review before saving. Only the text you type is sent to Anthropic – never clipboard contents or files. Usage is billed to your own Anthropic account.":
    "Optional. Beschreibe einen Ablauf oder einen Terminal-Befehl in eigenen Worten, und Claude schreibt einen Entwurf, den du vor dem Speichern prüfst. Nur der Text, den du eingibst, geht an Anthropic – nie Inhalte der Zwischenablage oder Dateien. Die Nutzung wird über dein eigenes Anthropic-Konto abgerechnet.",
  "Anthropic API key": "Anthropic-API-Schlüssel",
  "Stored in the system keychain.": "Im Schlüsselbund des Systems gespeichert.",
  "Create a key on the “API Keys” page of the Anthropic Console.":
    "Erstelle einen Schlüssel auf der Seite „API Keys“ der Anthropic Console.",
  "Stored in the system keychain, never in the VORLIX database.":
    "Im Schlüsselbund des Systems gespeichert, nie in der VORLIX-Datenbank.",
  Saved: "Gespeichert",
  Model: "Modell",
  "Opus gives the most reliable workflows; Haiku answers fastest.":
    "Opus liefert die verlässlichsten Abläufe; Haiku antwortet am schnellsten.",
  "best results": "beste Ergebnisse",
  faster: "schneller",
  "fastest, cheapest": "am schnellsten, am günstigsten",
  "API key saved in the keychain": "API-Schlüssel im Schlüsselbund gespeichert",
  "API key removed": "API-Schlüssel entfernt",
  "Everything you need. One shortcut away.": "Alles, was du brauchst. Ein Tastenkürzel entfernt.",
  "Planned, not in this version: Form Assistant. It is listed as “coming” on the website and hidden here until it works.":
    "Geplant, nicht in dieser Version: Formular-Assistent. Er steht auf der Website als „kommt bald“ und bleibt hier verborgen, bis er funktioniert.",
  "Welcome to VORLIX": "Willkommen bei VORLIX",
  Press: "Drücke",
  "anywhere to open VORLIX. Everything you copy from now on appears here – text, images, links and files.":
    "irgendwo, um VORLIX zu öffnen. Alles, was du ab jetzt kopierst, erscheint hier – Text, Bilder, Links und Dateien.",
  "browse,": "blättern,",
  "pastes. VORLIX suggests what fits the entry – an image gets image paste options":
    "fügt ein. VORLIX schlägt vor, was zum Eintrag passt – ein Bild bekommt Optionen zum Einfügen als Bild",
  "shows everything.": "zeigt alles.",
  "Ctrl+C and Ctrl+V work as always. After Ctrl+V, a small list of your latest entries appears next to the text – a click swaps what was pasted. Can be changed in Settings.":
    "Strg+C und Strg+V funktionieren wie immer. Nach Strg+V erscheint eine kleine Liste deiner letzten Einträge neben dem Text – ein Klick tauscht das Eingefügte aus. Lässt sich in den Einstellungen ändern.",
  "Local only: no account, no cloud, no telemetry. Passwords that password managers mark as secret are never recorded.":
    "Nur lokal: kein Konto, keine Cloud, keine Telemetrie. Passwörter, die Passwort-Manager als geheim markieren, werden nie aufgezeichnet.",
  "To paste for you, VORLIX presses Ctrl+V in the application you were in.":
    "Zum Einfügen drückt VORLIX für dich Strg+V in der Anwendung, in der du warst.",
  "Language and light/dark mode: the buttons at the bottom right, or Settings.":
    "Sprache und Hell/Dunkel: die Knöpfe unten rechts oder die Einstellungen.",
  "Get started": "Los geht’s",
};

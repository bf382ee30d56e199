// German texts of the snippets view.
export const SNIPPETS: Readonly<Record<string, string>> = {
  "Reusable text with {{placeholders}}": "Wiederverwendbarer Text mit {{placeholders}}",
  "Search snippets": "Textbausteine suchen",
  "New snippet": "Neuer Textbaustein",
  "No snippets yet": "Noch keine Textbausteine",
  "Save signatures, replies or code you type again and again.":
    "Speichere Signaturen, Antworten oder Code, den du immer wieder tippst.",
  Empty: "Leer",
  "Select or create a snippet": "Wähle oder erstelle einen Textbaustein",
  Category: "Kategorie",
  "Hello {{name}},": "Hallo {{name}},",
  "thank you for your message.": "danke für deine Nachricht.",
  "Placeholders:": "Platzhalter:",
  "none – write {{name}} to ask for a value when using it":
    "keine – schreib {{name}}, um beim Verwenden nach einem Wert zu fragen",
  "Snippet saved": "Textbaustein gespeichert",
  "Delete snippet “{name}”?": "Textbaustein „{name}“ löschen?",
  "Double-click": "Doppelklick",
  "Snippets also appear when you search in the clipboard view":
    "Textbausteine erscheinen auch bei der Suche in der Zwischenablage",
};

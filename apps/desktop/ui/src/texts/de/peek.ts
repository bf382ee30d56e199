// German texts of the peek page.
export const PEEK: Readonly<Record<string, string>> = {
  "Pasted – or pick another": "Eingefügt – oder wähle ein anderes",
  "This was just pasted": "Das wurde gerade eingefügt",
  "Paste this instead": "Stattdessen das einfügen",
  "Before that": "Davor",
};

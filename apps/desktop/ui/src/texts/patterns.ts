// Native messages that carry variable parts; each pattern must match the whole message.
export const GERMAN_PATTERNS: ReadonlyArray<readonly [RegExp, string]> = [
  [/^Fill in “(.*)” first\.$/s, "Erst „$1“ ausfüllen."],
  [
    /^Shortcut could not be registered \((.*)\)\. It may be used by another app\.$/s,
    "Der Kurzbefehl ließ sich nicht registrieren ($1). Vielleicht nutzt ihn eine andere App.",
  ],
  [/^Launch at login could not be changed: (.*)$/s, "Start beim Anmelden ließ sich nicht ändern: $1"],
  [/^Claude API error (\d+): (.*)$/s, "Fehler der Claude-API $1: $2"],
  [/^Could not reach the Claude API: (.*)$/s, "Die Claude-API ist nicht erreichbar: $1"],
  [/^Unexpected answer from the Claude API: (.*)$/s, "Unerwartete Antwort der Claude-API: $1"],
  [
    /^Claude’s answer could not be used \((.*)\)\. Try rephrasing\.$/s,
    "Claudes Antwort war nicht verwendbar ($1). Formulier es anders.",
  ],
  [/^could not save the key in the keychain: (.*)$/s, "Der Schlüssel ließ sich nicht im Schlüsselbund speichern: $1"],
];

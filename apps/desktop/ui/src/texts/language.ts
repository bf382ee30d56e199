// The page language: "de" or "en". Chosen once at load (address parameter, stored choice, the
// webview's preferred language) and changed by the settings; a change rebuilds the page.

export type Language = "de" | "en";

const STORAGE_KEY = "vorlix-lang";

function readStored(): string | null {
  try {
    return window.localStorage.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
}

/** The `lang` address parameter when it is "de" or "en" (it pins the language for previews). */
export function addressLanguage(): Language | null {
  try {
    const value = new URLSearchParams(window.location.search).get("lang");
    return value === "de" || value === "en" ? value : null;
  } catch {
    return null;
  }
}

/** "de" when the webview's first preferred language is German, else "en". */
export function systemLanguage(
  languages: readonly string[] | undefined = navigator.languages,
  single: string | undefined = navigator.language,
): Language {
  const first = (languages && languages.length > 0 ? languages[0] : single) ?? "";
  return first.toLowerCase().startsWith("de") ? "de" : "en";
}

function initialLanguage(): Language {
  const fromAddress = addressLanguage();
  if (fromAddress) return fromAddress;
  const stored = readStored();
  if (stored === "de" || stored === "en") return stored;
  return systemLanguage();
}

let current: Language = initialLanguage();
const subscribers = new Set<(language: Language) => void>();

export function getLanguage(): Language {
  return current;
}

export function resolveLanguage(setting: string | null | undefined): Language {
  return setting === "de" || setting === "en" ? setting : systemLanguage();
}

export function setLanguage(language: Language): void {
  document.documentElement.lang = language;
  try {
    window.localStorage.setItem(STORAGE_KEY, language);
  } catch {
    // A storage that cannot be written keeps the choice for this page only.
  }
  if (language === current) return;
  current = language;
  for (const subscriber of [...subscribers]) subscriber(language);
}

/** Follows the `language` setting, unless the address pins the language. */
export function followLanguageSetting(setting: string | null | undefined): void {
  if (!addressLanguage()) setLanguage(resolveLanguage(setting));
}

export function onLanguageChange(subscriber: (language: Language) => void): () => void {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

export function localeTag(): string {
  return current === "de" ? "de-DE" : "en-US";
}

export { tr, trPlural, trMessage, fillPlaceholders } from "./translate";
export type { Values } from "./translate";
export {
  getLanguage,
  setLanguage,
  resolveLanguage,
  followLanguageSetting,
  onLanguageChange,
  localeTag,
  addressLanguage,
  systemLanguage,
} from "./language";
export type { Language } from "./language";
export { GERMAN_PATTERNS } from "./patterns";
export { PALETTE_GERMAN } from "./paletteGerman";
export { GERMAN } from "./de";

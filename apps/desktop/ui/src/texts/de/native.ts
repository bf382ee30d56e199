// Texts the native side produces (names of built-ins, messages); they must match it letter for letter.
export const NATIVE: Readonly<Record<string, string>> = {};

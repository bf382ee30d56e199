// The German dictionary: English text -> German text, composed from one file per area of the page.
// An area adds its file here with one import line.
import { COMMON } from "./common";
import { NATIVE } from "./native";
import { PALETTE } from "./palette";
import { SETTINGS } from "./settings";

export const GERMAN: Readonly<Record<string, string>> = {
  ...COMMON,
  ...PALETTE,
  ...NATIVE,
  ...SETTINGS,
};

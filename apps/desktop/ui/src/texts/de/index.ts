// The German dictionary: English text -> German text, composed from one file per area of the page.
// An area adds its file here with one import line.
import { ACTIONS } from "./actions";
import { COMMON } from "./common";
import { DROPLETS } from "./droplets";
import { NATIVE } from "./native";
import { PALETTE } from "./palette";

export const GERMAN: Readonly<Record<string, string>> = {
  ...COMMON,
  ...DROPLETS,
  ...ACTIONS,
  ...PALETTE,
  ...NATIVE,
};

// The German dictionary: English text -> German text, composed from one file per area of the page.
// An area adds its file here with one import line.
import { ACTIONS } from "./actions";
import { CLIPBOARD } from "./clipboard";
import { COLLECTIONS } from "./collections";
import { COMMON } from "./common";
import { DROPLETS } from "./droplets";
import { FILES } from "./files";
import { IMAGES } from "./images";
import { ISLAND } from "./island";
import { NATIVE } from "./native";
import { PALETTE } from "./palette";
import { PEEK } from "./peek";
import { SETTINGS } from "./settings";
import { SNIPPETS } from "./snippets";
import { STACK } from "./stack";

export const GERMAN: Readonly<Record<string, string>> = {
  ...COMMON,
  ...DROPLETS,
  ...ACTIONS,
  ...PALETTE,
  ...NATIVE,
  ...CLIPBOARD,
  ...STACK,
  ...IMAGES,
  ...FILES,
  ...SETTINGS,
  ...ISLAND,
  ...PEEK,
  ...COLLECTIONS,
  ...SNIPPETS,
};

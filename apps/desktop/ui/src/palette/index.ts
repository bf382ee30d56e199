export { PALETTE_COMMANDS } from "./catalogue";
export type { PaletteCommand, PaletteGroup } from "./catalogue";
export { fuzzyScore, isWordStart } from "./fuzzy";
export type { FuzzyMatch } from "./fuzzy";
export { searchCommands, localizeCommand } from "./search";
export type { PaletteHit, SearchOptions } from "./search";
export { CommandIcon } from "./CommandIcon";

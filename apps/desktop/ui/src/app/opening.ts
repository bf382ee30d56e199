// Whether a panel shown again plays its opening (a fade and scale-in) where someone can see it.
import type { ShellInfo } from "../bridge";

/** Not in the island, whose panel has no opening; not in the desktop shell's see-through
 * palette either: the shell keeps that window clear until the page has caught up and drawn,
 * by which time the opening is over, so there it only cost frames (each one composited on the
 * CPU where there is no GPU) and held up the reveal. */
export function opensVisibly(shell: ShellInfo | null, island: boolean): boolean {
  return !island && shell?.transparent !== true;
}

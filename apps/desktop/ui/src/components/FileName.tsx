// A file name or folder as the user should read it: isolated from the text around it, with any
// direction control written out instead of obeyed.
import { showBidiControls } from "../lib/format";

export function FileName({ name, class: extra }: { name: string; class?: string }) {
  return <bdi class={extra}>{showBidiControls(name)}</bdi>;
}

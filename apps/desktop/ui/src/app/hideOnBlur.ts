// Hiding the main window when it loses focus, unless a native dialog caused it (dialogs keep
// counting for a short tail after they close) or the island is kept open.

export const HIDE_WAIT_MS = 120;

export interface BlurDeps {
  nativeDialogCount: () => number;
  islandPinned: () => boolean;
  documentHasFocus: () => boolean;
  hide: () => void;
}

/** Handles one "window-focus" event; returns a function that cancels a pending hide. */
export function handleFocusChange(focused: boolean, deps: BlurDeps): () => void {
  if (focused || deps.nativeDialogCount() > 0 || deps.islandPinned()) return () => {};
  const timer = setTimeout(() => {
    if (deps.nativeDialogCount() === 0 && !deps.islandPinned() && !deps.documentHasFocus()) deps.hide();
  }, HIDE_WAIT_MS);
  return () => clearTimeout(timer);
}

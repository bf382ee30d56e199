// The full interface inside the island goes away when another application takes the focus,
// while hide-on-blur is on and the island is not kept open, unless a native dialog took it.

export const FOCUS_WAIT_MS = 150;

export interface FocusLossDeps {
  hideOnBlur: () => boolean;
  pinned: () => boolean;
  inApp: () => boolean;
  nativeDialogCount: () => number;
  documentHasFocus: () => boolean;
  leaveApp: () => void;
}

/** Handles one "window-focus" event; returns a function that cancels a pending check. */
export function islandFocusChange(focused: boolean, deps: FocusLossDeps): () => void {
  if (focused || !deps.hideOnBlur() || deps.pinned() || !deps.inApp()) return () => {};
  const timer = setTimeout(() => {
    if (deps.nativeDialogCount() === 0 && !deps.documentHasFocus() && deps.inApp()) deps.leaveApp();
  }, FOCUS_WAIT_MS);
  return () => clearTimeout(timer);
}

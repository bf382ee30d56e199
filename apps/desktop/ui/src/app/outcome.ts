// The notice that answers a paste command's outcome.
import type { PasteOutcome } from "../bridge/types";
import type { Notice } from "../components/notices";
import { tr, trMessage } from "../texts";

export function outcomeNotice(outcome: PasteOutcome, allow: () => void): Notice | null {
  if (outcome.needsPermission) {
    return {
      text: outcome.message
        ? trMessage(outcome.message)
        : tr("Copied. This desktop does not let VORLIX press keys – press Ctrl+V to paste."),
      tone: "info",
      action: { label: tr("Allow…"), run: allow },
    };
  }
  if (outcome.pasted) return null;
  if (outcome.message) return { text: trMessage(outcome.message), tone: outcome.copied ? "info" : "error" };
  if (outcome.copied) return { text: tr("Copied"), tone: "ok" };
  return null;
}

// The item actions' tools, wired to the page's bridge, texts and notices.
import { confirmDialog, errorText, pickFolder, pickSavePath } from "../../bridge";
import { api } from "../../bridge/api";
import { notify } from "../../components/notices";
import { baseName, formatBytes, MOD_KEY, SHIFT_KEY } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import type { ActionApi, ActionTools, PasteOutcome } from "./actionTypes";

export function pageTools(handleOutcome: (outcome: PasteOutcome) => void): ActionTools {
  return {
    // The answers of these commands have the shapes ActionApi names.
    api: api as unknown as ActionApi,
    notify,
    handleOutcome,
    errorText,
    tr,
    trPlural,
    formatBytes,
    confirm: (message) => confirmDialog(message),
    pickFolder,
    pickSavePath,
    baseName,
    modKey: MOD_KEY,
    shiftKey: SHIFT_KEY,
  };
}

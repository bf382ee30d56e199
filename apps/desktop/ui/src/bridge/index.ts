// The bridge between the page and the native side. The desktop shell and the browser harness
// implement this contract:
//
// Before any page script runs the native side sets
//   window.__VORLIX_SHELL__ = {window: "main"|"peek"|"island", transport: "webkit"|"http",
//                              imageBase, transparent, blur?, url?, token?}
// (url and token only for "http"; blur, that the compositor blurs behind the window, only when
// it does). Without it the page is a plain-browser preview: the window
// label comes from the address (?island, ?peek, else main) and every command rejects with
// "“{name}” needs the desktop app (browser preview)."
//
// Requests are {kind: "command"|"shell", name, args}. "command" names an entry of the command
// table with its argument object ({} when none); "shell" asks the shell itself: pick_folder
// {title} -> path|null, pick_files {title} -> paths, pick_save_path {title, defaultName, ext} ->
// path|null, confirm {message, title} -> bool, standard_folders {} -> {desktop, documents,
// downloads, pictures}, open_url {url} -> null.
//   webkit: window.webkit.messageHandlers.vorlix.postMessage(request) resolves with the JSON text
//           of the result, or rejects with an Error whose message is the error text.
//   http:   one WebSocket at {url}/ws?token=…&window=…; frames {id, kind, name, args} out,
//           {id, ok: true, result} / {id, ok: false, error} back.
// Events: webkit calls window.__vorlixEvent(name, json) with arguments (never spliced script);
// http sends {event, payload} frames. The shell's own events are "window-focus" {focused} and
// "file-drop" {type: enter|over|drop|leave, paths, x, y}. Events a command emits arrive before its
// answer. The webkit shell holds the events of a page until it sends {kind: "shell", name:
// "page_ready"} (once its first view has subscribed), then delivers them in order.
// fileUrl(path) is imageBase + the path's UTF-8 bytes percent-encoded outside [A-Za-z0-9-._~/];
// "" stays "".
import { createBridge, errorText, type Bridge } from "./bridge";
import { labelFor, readShell } from "./shell";

export type { Bridge, EventHandler } from "./bridge";
export type { ShellInfo, WindowLabel } from "./shell";
export { errorText };

const bridge: Bridge = createBridge(readShell());

// Defined before anything else runs, so no event the shell sends after load is lost.
window.__vorlixEvent = (name: string, json: string) => {
  let payload: unknown = null;
  try {
    payload = JSON.parse(json);
  } catch {
    payload = null;
  }
  bridge.deliver(name, payload);
};

export const shell = bridge.shell;
export const inDesktopShell = shell !== null;
export const windowLabel = labelFor(shell, window.location.search);

export const callCommand = bridge.callCommand;
export const shellRequest = bridge.shellRequest;
export const onEvent = bridge.onEvent;
export const pageReady = bridge.pageReady;
export const fileUrl = bridge.fileUrl;
export const pickFolder = bridge.pickFolder;
export const pickSavePath = bridge.pickSavePath;
export const pickFiles = bridge.pickFiles;
export const confirmDialog = bridge.confirmDialog;
export const nativeDialogCount = bridge.nativeDialogCount;

export interface StandardFolders {
  desktop: string | null;
  documents: string | null;
  downloads: string | null;
  pictures: string | null;
}
export const standardFolders = () => bridge.shellRequest<StandardFolders>("standard_folders", {});
export const openUrl = (url: string) => bridge.shellRequest<null>("open_url", { url });

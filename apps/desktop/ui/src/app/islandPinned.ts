// The island keep-open flag of this page, read from local storage at load.
import { api } from "../bridge/api";
import { inDesktopShell } from "../bridge";

const KEY = "vorlix.islandPinned";

function read(): boolean {
  try {
    return window.localStorage.getItem(KEY) === "1";
  } catch {
    return false;
  }
}

let pinned = read();
const subscribers = new Set<(value: boolean) => void>();

export function islandPinned(): boolean {
  return pinned;
}

export function setIslandPinned(value: boolean): void {
  pinned = value;
  try {
    window.localStorage.setItem(KEY, value ? "1" : "0");
  } catch {
    // The flag then lasts for this page only.
  }
  if (inDesktopShell) api.islandSetPinned(value).catch(() => {});
  for (const subscriber of [...subscribers]) subscriber(value);
}

export function onIslandPinned(subscriber: (value: boolean) => void): () => void {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

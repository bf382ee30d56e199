// The main window's shared state, handed to every view by AppShell.
import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { PasteOutcome, Settings } from "../bridge/types";
import type { ViewId } from "./views";

export interface Intent {
  newSnippet?: boolean;
  newCollection?: boolean;
  paths?: string[];
  tab?: "workflows" | "terminal";
  newWorkflow?: boolean;
}

export interface GoOptions extends Intent {
  images?: number[];
  preset?: string;
}

export interface AppContextValue {
  view: ViewId;
  go: (view: ViewId, options?: GoOptions) => void;
  settings: Settings | null;
  saveSettings: (settings: Settings) => Promise<Settings>;
  stackCount: number;
  paused: boolean;
  setPaused: (paused: boolean) => Promise<void>;
  platform: string;
  handleOutcome: (outcome: PasteOutcome) => void;
  imageIds: number[];
  imagePreset: string | null;
  intent: Intent;
  clearIntent: () => void;
  shown: number;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error("useApp outside AppShell");
  return value;
}

// Settings saves one after another, each change laid over the newest record known: two quick
// changes both survive instead of the second sending a record that lacks the first.
import type { Settings } from "../../bridge/types";

export interface SettingsSaver {
  /** The record changes are laid over from now on (the app's record as it changes). */
  observe: (record: Settings | null) => void;
  /** Queues one change; resolves with the stored record, rejects with the save's error. */
  save: (changes: Partial<Settings>) => Promise<Settings>;
}

export function createSettingsSaver(send: (record: Settings) => Promise<Settings>): SettingsSaver {
  let newest: Settings | null = null;
  let tail: Promise<unknown> = Promise.resolve();
  return {
    observe: (record) => {
      if (record) newest = record;
    },
    save: (changes) => {
      const run = tail.then(async () => {
        if (!newest) throw new Error("Settings are not loaded yet.");
        const stored = await send({ ...newest, ...changes });
        newest = stored;
        return stored;
      });
      tail = run.catch(() => {});
      return run;
    },
  };
}

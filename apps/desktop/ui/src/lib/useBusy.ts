// A flag that is up while an action of a small card runs, so its buttons wait for it.
import { useState } from "preact/hooks";

export function useBusy() {
  const [busy, setBusy] = useState(false);
  // Runs `body` with the flag up, and lowers it however `body` ends.
  const run = async (body: () => Promise<void>) => {
    setBusy(true);
    try {
      await body();
    } finally {
      setBusy(false);
    }
  };
  return { busy, setBusy, run };
}

// What the clipboard view's preview pane shows beside the highlighted item: the collections it
// may belong to (kept current) and the suggested actions for it.
import { useEffect, useState } from "preact/hooks";
import { onEvent } from "../../bridge";
import { api } from "../../bridge/api";
import type { Item } from "../../bridge/types";
import { suggestedActions, type SuggestTools, type SuggestedAction } from "./suggestedActions";

export interface Preview {
  collections: { id: number; name: string }[];
  suggestions: SuggestedAction[]; // none while several items are selected
}

export function usePreview(current: Item | null, selectedCount: number, tools: SuggestTools): Preview {
  const [collections, setCollections] = useState<{ id: number; name: string }[]>([]);
  useEffect(() => {
    const load = () => {
      api.collections().then(
        (c) => setCollections(c as unknown as { id: number; name: string }[]),
        () => {},
      );
    };
    load();
    return onEvent("collections-changed", load);
  }, []);
  const suggestions = current && selectedCount <= 1 ? suggestedActions(current, tools) : [];
  return { collections, suggestions };
}

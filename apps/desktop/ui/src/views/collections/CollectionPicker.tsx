// Puts history items into an existing collection or a new one.
import { useEffect, useRef, useState } from "preact/hooks";
import { FolderPlus } from "lucide-preact";
import { errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { notify } from "../../components/notices";
import { collectionColor } from "../../style/colors";
import { tr, trPlural } from "../../texts";
import "./collectionPicker.css";

interface Collection {
  id: number;
  name: string;
  color: string;
  itemCount: number;
}

export function CollectionPicker({ ids, onClose }: { ids: number[]; onClose: () => void }) {
  const [collections, setCollections] = useState<Collection[]>([]);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  // The collection this dialog already created, so a retried add does not create a second one.
  const created = useRef<{ name: string; id: number } | null>(null);
  useEffect(() => {
    api.collections().then(
      (c) => setCollections(c as unknown as Collection[]),
      () => setCollections([]),
    );
  }, []);

  const addTo = async (id: number, label: string) => {
    const added = (await api.collectionAdd(id, ids)) as unknown as number;
    notify({
      text: added !== 0 ? tr("Added to “{name}”", { name: label }) : tr("Already in “{name}”", { name: label }),
      tone: "ok",
    });
    onClose();
  };
  const run = (body: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    body()
      .catch((e) => notify({ text: errorText(e), tone: "error" }))
      .finally(() => setBusy(false));
  };
  const create = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    run(async () => {
      let id = created.current?.name === trimmed ? created.current.id : null;
      if (id === null) {
        id = (await api.collectionCreate(trimmed)) as unknown as number;
        created.current = { name: trimmed, id };
      }
      await addTo(id, trimmed);
    });
  };

  return (
    <Dialog
      title={trPlural(ids.length, "Add item to collection", "Add {n} items to collection")}
      width={400}
      onClose={onClose}
    >
      <div class="picker-list scroll">
        {collections.length === 0 && <div class="picker-empty">{tr("No collections yet – create the first one.")}</div>}
        {collections.map((c) => (
          <button type="button" key={c.id} class="picker-row" onClick={() => run(() => addTo(c.id, c.name))}>
            <span class="picker-swatch" style={{ background: collectionColor(c.color) }} />
            <span class="picker-name">{c.name}</span>
            <span class="picker-count">{c.itemCount}</span>
          </button>
        ))}
      </div>
      <div class="picker-new">
        <input
          class="input"
          value={name}
          placeholder={tr("New collection name")}
          onInput={(e) => setName((e.target as HTMLInputElement).value)}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            create();
          }}
        />
        <Button disabled={!name.trim() || busy} onClick={create}>
          <FolderPlus size={14} />
          {tr("Create")}
        </Button>
      </div>
    </Dialog>
  );
}

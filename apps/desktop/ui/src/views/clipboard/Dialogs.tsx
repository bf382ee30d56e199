// The dialogs the item actions open: edit text, set title, add to collection, info, rename.
import { useEffect, useState } from "preact/hooks";
import { api } from "../../bridge/api";
import { PromptDialog } from "../../components/PromptDialog";
import { CollectionPicker } from "../collections/CollectionPicker";
import { InfoDialog } from "../files/InfoDialog";
import { RenameDialog } from "../files/RenameDialog";
import { tr } from "../../texts";
import type { ClipItem, ItemDialog } from "./actionTypes";

function EditDialog({ item, onClose }: { item: ClipItem; onClose: (reload: boolean) => void }) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    api.get(item.id).then(
      (full) => setText(full.text ?? full.preview),
      () => setText(item.preview),
    );
  }, [item.id, item.preview]);
  if (text === null) return null;
  return (
    <PromptDialog
      title={tr("Edit text")}
      initial={text}
      multiline
      confirm={tr("Save")}
      onSubmit={async (value: string) => {
        await api.updateText(item.id, value);
        onClose(true);
      }}
      onClose={() => onClose(false)}
    />
  );
}

export function Dialogs({ dialog, onClose }: { dialog: ItemDialog; onClose: (reload: boolean) => void }) {
  switch (dialog.kind) {
    case "edit":
      return <EditDialog item={dialog.item} onClose={onClose} />;
    case "title":
      return (
        <PromptDialog
          title={tr("Title")}
          initial={dialog.item.title ?? ""}
          placeholder={tr("e.g. Customer address")}
          confirm={tr("Save")}
          onSubmit={async (value: string) => {
            await api.setTitle(dialog.item.id, value === "" ? null : value);
            onClose(true);
          }}
          onClose={() => onClose(false)}
        />
      );
    case "collection":
      return <CollectionPicker ids={dialog.ids} onClose={() => onClose(true)} />;
    case "info":
      return <InfoDialog title={dialog.title} rows={dialog.rows} onClose={() => onClose(false)} />;
    case "rename":
      return <RenameDialog paths={dialog.paths} onClose={() => onClose(true)} />;
  }
}

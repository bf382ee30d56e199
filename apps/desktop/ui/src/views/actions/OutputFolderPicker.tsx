// The output folder chooser: next to the files, a standard folder, or another one, optionally
// with a new folder inside it.
import { Folder } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { pickFolder } from "../../bridge";
import { TextInput } from "../../components/TextInput";
import { baseName } from "../../lib/format";
import { tr } from "../../texts";
import {
  cleanSubfolder,
  joinSubfolder,
  loadStandardFolders,
  splitOutputPath,
  standardLabel,
  type StandardFolder,
} from "./outputPath";

export interface OutputFolderPickerProps {
  value: string | null;
  onChange: (path: string) => void;
  nextToFiles?: boolean;
  onNextToFiles?: () => void;
  defaultName?: string;
}

export function OutputFolderPicker({
  value,
  onChange,
  nextToFiles = false,
  onNextToFiles,
  defaultName,
}: OutputFolderPickerProps) {
  const [folders, setFolders] = useState<StandardFolder[]>([]);
  const split = splitOutputPath(nextToFiles ? null : value, folders);
  const [newFolder, setNewFolder] = useState(false);
  const [name, setName] = useState(defaultName || "VORLIX");

  useEffect(() => {
    let live = true;
    void loadStandardFolders().then((list) => {
      if (live) setFolders(list);
    });
    return () => {
      live = false;
    };
  }, []);

  // A value that already names a new folder inside a standard folder shows it as such.
  // (Typing keeps its own spelling: "My " stays while the value already reads "…/My".)
  useEffect(() => {
    if (split.sub !== null) {
      setNewFolder(true);
      setName((typed) => (cleanSubfolder(typed) === split.sub ? typed : (split.sub as string)));
    }
  }, [split.sub]);

  const folder = split.folder;
  const emit = (dir: string, on: boolean, sub: string) => onChange(on ? joinSubfolder(dir, sub) : dir);
  const other = folder !== null && split.standard === null;

  return (
    <div class="ofp">
      <div class="ofp-row">
        {onNextToFiles && (
          <button
            type="button"
            class={`ofp-btn${nextToFiles ? " is-active" : ""}`}
            title={tr("A “VORLIX Output” folder next to the dropped files")}
            onClick={onNextToFiles}
          >
            {tr("Next to files")}
          </button>
        )}
        {folders.map((f) => (
          <button
            key={f.id}
            type="button"
            title={f.path}
            class={`ofp-btn${!nextToFiles && split.standard?.id === f.id ? " is-active" : ""}`}
            onClick={() => emit(f.path, newFolder, name)}
          >
            {standardLabel(f)}
          </button>
        ))}
        <button
          type="button"
          class={`ofp-btn${!nextToFiles && other ? " is-active" : ""}`}
          title={other ? folder : tr("Choose another folder")}
          onClick={async () => {
            const dir = await pickFolder(tr("Output folder"));
            if (dir) emit(dir, newFolder, name);
          }}
        >
          <Folder size={12} />
          <span class="ofp-text">{!nextToFiles && other ? baseName(folder) : tr("Other…")}</span>
        </button>
      </div>
      {!nextToFiles && folder !== null && (
        <div class="ofp-row">
          <label class="ofp-check">
            <input
              type="checkbox"
              checked={newFolder}
              onChange={(e) => {
                const on = (e.currentTarget as HTMLInputElement).checked;
                setNewFolder(on);
                emit(folder, on, name);
              }}
            />
            {tr("Create a new folder there")}
          </label>
          {newFolder && (
            <TextInput
              class="ofp-name"
              value={name}
              aria-label={tr("Folder name")}
              title={tr("Folder name")}
              onValue={(v) => {
                setName(v);
                emit(folder, true, v);
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}

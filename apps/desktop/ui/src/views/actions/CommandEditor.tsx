// The dialog that creates, edits and reviews a saved terminal command.
import { TriangleAlert } from "lucide-preact";
import { useState } from "preact/hooks";
import { errorText, pickFolder } from "../../bridge";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { notify } from "../../components/notices";
import { TextInput } from "../../components/TextInput";
import { tr } from "../../texts";
import { parseTags, type TerminalCommand } from "./terminal";

export interface Editing {
  command: TerminalCommand;
  risky?: boolean;
}

export function commandEditorTitle(command: TerminalCommand): string {
  if (command.id !== "") return tr("Edit command");
  return command.tags.includes("ai") ? tr("Review AI draft") : tr("New command");
}

export function CommandEditor({
  editing,
  onClose,
  onSaved,
}: {
  editing: Editing;
  onClose: () => void;
  onSaved: (saved: TerminalCommand) => void;
}) {
  const [cmd, setCmd] = useState<TerminalCommand>(editing.command);
  const [tags, setTags] = useState(editing.command.tags.join(", "));
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<TerminalCommand>) => setCmd((c) => ({ ...c, ...patch }));
  const blank = cmd.title.trim() === "" || cmd.command.trim() === "";

  const save = async () => {
    if (blank || saving) return;
    setSaving(true);
    try {
      const saved = (await api.commandSave({ ...cmd, tags: parseTags(tags) } as unknown as Record<
        string,
        unknown
      >)) as unknown as TerminalCommand;
      onSaved(saved);
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog title={commandEditorTitle(editing.command)} onClose={onClose} width={560}>
      {editing.risky === true && (
        <div class="warn-note">
          <TriangleAlert size={14} />
          {tr(
            "Claude marked this command as risky (it may delete, overwrite or change system settings). Read it carefully.",
          )}
        </div>
      )}
      <TextInput
        class="strong"
        value={cmd.title}
        placeholder={tr("Title, e.g. Deploy website")}
        aria-label={tr("Title")}
        onValue={(title) => set({ title })}
      />
      <textarea
        class="input mono-area"
        rows={4}
        spellcheck={false}
        aria-label={tr("Command")}
        placeholder="git pull && npm run build"
        value={cmd.command}
        onInput={(e) => set({ command: (e.currentTarget as HTMLTextAreaElement).value })}
      />
      <div class="field-hint">{tr("Use {{name}} for values you fill in before each run.")}</div>
      <TextInput
        value={cmd.description}
        placeholder={tr("What it does (optional)")}
        aria-label={tr("Description")}
        onValue={(description) => set({ description })}
      />
      <div class="editor-row">
        <TextInput
          class="mono"
          value={cmd.cwd}
          placeholder={tr("Working folder (empty = home)")}
          title={tr("The folder the command runs in")}
          aria-label={tr("Working folder (empty = home)")}
          onValue={(cwd) => set({ cwd })}
        />
        <Button
          onClick={async () => {
            const dir = await pickFolder(tr("Working folder"));
            if (dir) set({ cwd: dir });
          }}
        >
          {tr("Choose…")}
        </Button>
      </div>
      <TextInput
        value={tags}
        placeholder={tr("Tags, comma separated")}
        aria-label={tr("Tags, comma separated")}
        onValue={setTags}
      />
      <div class="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          {tr("Cancel")}
        </Button>
        <Button variant="primary" disabled={blank || saving} onClick={() => void save()}>
          {tr("Save")}
        </Button>
      </div>
    </Dialog>
  );
}

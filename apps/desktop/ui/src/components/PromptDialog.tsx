// A dialog that asks for one text. Submitting awaits onSubmit: success closes the dialog, a
// failure keeps it open and shows the error.
import { useState } from "preact/hooks";
import { errorText } from "../bridge";
import { withMod } from "../lib/format";
import { tr } from "../texts";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { notify } from "./notices";

export interface PromptDialogProps {
  title: string;
  initial?: string;
  multiline?: boolean;
  placeholder?: string;
  confirm: string;
  onSubmit: (value: string) => Promise<unknown> | unknown;
  onClose: () => void;
}

export function PromptDialog({
  title,
  initial = "",
  multiline = false,
  placeholder,
  confirm,
  onSubmit,
  onClose,
}: PromptDialogProps) {
  const [value, setValue] = useState(initial);
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await onSubmit(value);
      onClose();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
      setBusy(false);
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== "Enter" || e.isComposing) return;
    if (multiline && !(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    void submit();
  };

  const onInput = (e: Event) => setValue((e.currentTarget as HTMLInputElement | HTMLTextAreaElement).value);
  return (
    <Dialog title={title} onClose={onClose} width={multiline ? 560 : 420}>
      {multiline ? (
        <textarea
          class="input mono"
          value={value}
          placeholder={placeholder}
          spellcheck={false}
          onInput={onInput}
          onKeyDown={onKeyDown}
        />
      ) : (
        <input
          class="input"
          value={value}
          placeholder={placeholder}
          spellcheck={false}
          onInput={onInput}
          onKeyDown={onKeyDown}
        />
      )}
      <div class="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          {tr("Cancel")}
        </Button>
        <Button variant="primary" disabled={busy} kbd={multiline ? withMod("↵") : "↵"} onClick={() => void submit()}>
          {confirm}
        </Button>
      </div>
    </Dialog>
  );
}

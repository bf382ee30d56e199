// Asks the values of a snippet's placeholders, previewing the text exactly as it will be pasted.
import { useState } from "preact/hooks";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { withMod } from "../../lib/format";
import { tr } from "../../texts";
import { placeholderNames, previewSnippet } from "./placeholders";

export interface Snippet {
  id: number;
  title: string;
  body: string;
  category: string;
  tags: string[];
  favorite: boolean;
}

export interface SnippetFillDialogProps {
  snippet: Pick<Snippet, "title" | "body">;
  onDone: (values: Record<string, string>, paste: boolean) => void;
  onClose: () => void;
}

export function SnippetFillDialog({ snippet, onDone, onClose }: SnippetFillDialogProps) {
  const names = placeholderNames(snippet.body);
  const [values, setValues] = useState<Record<string, string>>(() => Object.fromEntries(names.map((n) => [n, ""])));
  return (
    <Dialog title={snippet.title} width={520} onClose={onClose}>
      <div class="fill-fields">
        {names.map((name, i) => (
          <label class="field" key={name}>
            <span class="field-label">{name}</span>
            <input
              class="input"
              value={values[name]}
              data-autofocus={i === 0 ? true : undefined}
              onInput={(e) => setValues({ ...values, [name]: (e.target as HTMLInputElement).value })}
              onKeyDown={(e) => {
                if (e.key !== "Enter" || i !== names.length - 1) return;
                // The key ends here: the view's own Enter would otherwise run the highlighted row
                // again once the dialog has gone.
                e.preventDefault();
                e.stopPropagation();
                onDone(values, !e.ctrlKey);
              }}
            />
          </label>
        ))}
      </div>
      <div class="fill-preview">{previewSnippet(snippet.body, values)}</div>
      <div class="dialog-actions">
        <Button kbd={withMod("↵")} onClick={() => onDone(values, false)}>
          {tr("Copy")}
        </Button>
        <Button variant="primary" kbd="↵" onClick={() => onDone(values, true)}>
          {tr("Paste")}
        </Button>
      </div>
    </Dialog>
  );
}

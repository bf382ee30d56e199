// Rows of label and value (a checksum, a comparison), each value with a copy button.
import { useState } from "preact/hooks";
import { Check, Copy } from "lucide-preact";
import { errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { Dialog } from "../../components/Dialog";
import { notify } from "../../components/notices";
import { tr } from "../../texts";
import "./files.css";

export function InfoDialog({
  title,
  rows,
  onClose,
}: {
  title: string;
  rows: readonly [string, string][];
  onClose: () => void;
}) {
  const [copied, setCopied] = useState<number | null>(null);
  return (
    <Dialog title={title} width={520} onClose={onClose}>
      <div class="info-rows">
        {rows.map(([label, value], i) => (
          <div class="info-row" key={i}>
            <div class="info-label">{label}</div>
            <div class="info-value-line">
              <div class="info-value mono">{value}</div>
              <button
                type="button"
                class={`icon-btn info-copy${copied === i ? " is-done" : ""}`}
                title={tr("Copy")}
                aria-label={tr("Copy")}
                onClick={() =>
                  api.copyText(value).then(
                    () => setCopied(i),
                    (e) => notify({ text: errorText(e), tone: "error" }),
                  )
                }
              >
                {copied === i ? <Check size={14} /> : <Copy size={14} />}
              </button>
            </div>
          </div>
        ))}
      </div>
    </Dialog>
  );
}

// The floating result panel of a droplet or workflow run: a header line with "Show" and "Close",
// one row per output and per error.
import type { ComponentChildren } from "preact";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { baseName, dirName, formatBytes } from "../../lib/format";
import { tr, trMessage } from "../../texts";
import type { ItemError, OutputFile } from "./runTypes";

export interface ReportPanelProps {
  header: ComponentChildren;
  /** The most of the view's height the panel may take, in per cent. */
  maxHeight: number;
  reveal: string | null;
  onClose: () => void;
  children?: ComponentChildren;
}

export function ReportPanel({ header, maxHeight, reveal, onClose, children }: ReportPanelProps) {
  return (
    <section class="report anim-pop" aria-label={tr("Result")} style={{ maxHeight: `${maxHeight}%` }}>
      <div class="report-head">
        <div class="report-title">{header}</div>
        {reveal !== null && (
          <Button size="sm" onClick={() => void api.reveal(reveal).catch(() => {})}>
            {tr("Show")}
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={onClose}>
          {tr("Close")}
        </Button>
      </div>
      <div class="report-rows">{children}</div>
    </section>
  );
}

export function OutputRow({ file, extra }: { file: OutputFile; extra?: ComponentChildren }) {
  return (
    <div class="report-row" title={file.path}>
      <span class="report-name">{baseName(file.path)}</span>
      {extra}
      <span class="report-size">{formatBytes(file.bytes)}</span>
    </div>
  );
}

export function OutputFolderPart({ path }: { path: string }) {
  return <span class="report-muted report-dir">{dirName(path)}</span>;
}

export function ErrorRow({ error }: { error: ItemError }) {
  return (
    <div class="report-row report-error">
      <span>
        <b>{baseName(error.path)}</b>: {trMessage(error.message)}
      </span>
    </div>
  );
}

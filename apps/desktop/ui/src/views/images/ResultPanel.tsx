// The result of a batch: totals, one row per written file, and the failures.
import { AlertTriangle } from "lucide-preact";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { FileName } from "../../components/FileName";
import { baseName, formatBytes, formatSavings } from "../../lib/format";
import { tr, trPlural } from "../../texts";

export interface ProcessResult {
  input: string;
  output: string;
  beforeBytes: number;
  afterBytes: number;
  width: number;
  height: number;
  format: string;
  targetReached: boolean | null; // null: no target size was asked for
}

export interface BatchResult {
  results: ProcessResult[];
  errors: string[];
  outputDir: string;
  beforeBytes: number;
  afterBytes: number;
}

export function ResultPanel({ result, onClose }: { result: BatchResult; onClose: () => void }) {
  const first = result.results[0]?.output ?? result.outputDir;
  return (
    <section class="batch-panel anim-pop" aria-label={tr("Results")}>
      <div class="batch-head">
        <span class="batch-title">{trPlural(result.results.length, "{n} image saved", "{n} images saved")}</span>
        <span class="batch-total">
          {formatBytes(result.beforeBytes)} → {formatBytes(result.afterBytes)}{" "}
          <span class="is-ok">{formatSavings(result.beforeBytes, result.afterBytes)}</span>
        </span>
        <Button size="sm" onClick={() => void api.reveal(first).catch(() => {})}>
          {tr("Show")}
        </Button>
        <Button size="sm" variant="ghost" onClick={onClose}>
          {tr("Close")}
        </Button>
      </div>
      <div class="batch-rows scroll">
        {result.results.map((r) => (
          <div class="batch-row" key={r.output}>
            <span class="batch-name">
              <FileName name={baseName(r.output)} />
            </span>
            <span class="batch-dims">
              {r.width}×{r.height}
            </span>
            <span class="batch-sizes">
              {formatBytes(r.beforeBytes)} → {formatBytes(r.afterBytes)}
            </span>
            <span class={r.afterBytes <= r.beforeBytes ? "is-ok" : "is-worse"}>
              {formatSavings(r.beforeBytes, r.afterBytes)}
            </span>
            {r.targetReached === false && (
              <span class="batch-warn" title={tr("Target size not reachable")}>
                <AlertTriangle size={13} />
              </span>
            )}
          </div>
        ))}
        {result.errors.map((e) => (
          <div class="batch-error" key={e}>
            {e}
          </div>
        ))}
      </div>
    </section>
  );
}

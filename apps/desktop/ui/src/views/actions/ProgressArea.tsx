import { baseName } from "../../lib/format";
import { tr } from "../../texts";
import { progressFraction, type RunProgress } from "./runTypes";

/** The running card's progress: the current item, done / total and a bar. */
export function ProgressArea({ progress, tall = false }: { progress: RunProgress; tall?: boolean }) {
  return (
    <div class={`progress-area${tall ? " is-tall" : ""}`} role="progressbar" aria-valuemin={0}
      aria-valuemax={progress.total} aria-valuenow={progress.done}>
      <div class="progress-line">
        <span class="progress-current" title={progress.current}>
          {progress.current ? baseName(progress.current) : tr("Working…")}
        </span>
        <span class="progress-count">{progress.done}/{progress.total}</span>
      </div>
      <div class="progress-bar"><span style={{ width: `${progressFraction(progress) * 100}%` }} /></div>
    </div>
  );
}

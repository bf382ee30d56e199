import { Upload } from "lucide-preact";
import { inDesktopShell } from "../../bridge";
import { baseName } from "../../lib/format";
import { tr } from "../../texts";
import { progressFraction, type RunProgress } from "./runTypes";

/** The running card's progress: the current item, done / total and a bar. */
export function ProgressArea({ progress, tall = false }: { progress: RunProgress; tall?: boolean }) {
  return (
    <div
      class={`progress-area${tall ? " is-tall" : ""}`}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={progress.total}
      aria-valuenow={progress.done}
    >
      <div class="progress-line">
        <span class="progress-current" title={progress.current}>
          {progress.current ? baseName(progress.current) : tr("Working…")}
        </span>
        <span class="progress-count">
          {progress.done}/{progress.total}
        </span>
      </div>
      <div class="progress-bar">
        <span style={{ width: `${progressFraction(progress) * 100}%` }} />
      </div>
    </div>
  );
}

/** A card's run area: the progress of its run while one is under way, else where files are dropped. */
export function RunArea({
  progress,
  dragOver,
  small = false,
}: {
  progress: RunProgress | null;
  dragOver: boolean;
  small?: boolean;
}) {
  if (progress) return <ProgressArea progress={progress} tall={!small} />;
  return (
    <div class={small ? "drop-area drop-area-sm" : "drop-area"}>
      {dragOver ? (
        tr("Release to run")
      ) : (
        <>
          <Upload size={13} />
          {inDesktopShell ? tr("Drop files here") : tr("Drop files (desktop app)")}
        </>
      )}
    </div>
  );
}

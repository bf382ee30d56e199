// One run of a droplet or a workflow at a time: the card that runs, the progress its events
// report, the report of the last run, and the failure or cancellation told as a notice.
import { useEffect, useRef, useState } from "preact/hooks";
import { errorText, onEvent } from "../../bridge";
import { notify } from "../../components/notices";
import { tr } from "../../texts";
import { readProgress, type RunProgress } from "./runTypes";

export function useRun<Shown>(progressEvent: string) {
  const [running, setRunning] = useState<string | null>(null);
  const [progress, setProgress] = useState<RunProgress | null>(null);
  const [report, setReport] = useState<Shown | null>(null);
  // Set at once, before any re-render, so a second click or drop cannot start a second run.
  const busy = useRef(false);

  useEffect(
    () =>
      onEvent(progressEvent, (payload) => {
        const p = readProgress(payload);
        if (p) setProgress(p);
      }),
    [progressEvent],
  );

  // Runs `task` for the card `key`, which reports `total` steps; `show` makes its answer the
  // shown report. Nothing while another run is under way.
  const start = async <Answer extends { cancelled: boolean }>(
    key: string,
    total: number,
    task: () => Promise<Answer>,
    show: (answer: Answer) => Shown,
  ) => {
    if (busy.current) return;
    busy.current = true;
    setRunning(key);
    setProgress({ done: 0, total, current: "" });
    setReport(null);
    try {
      const answer = await task();
      setReport(show(answer));
      if (answer.cancelled) notify({ text: tr("Cancelled"), tone: "info" });
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    } finally {
      busy.current = false;
      setRunning(null);
      setProgress(null);
    }
  };

  return { running, progress, report, setReport, busy, start };
}

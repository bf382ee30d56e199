// The droplets view: cards that process files dropped on them with a fixed recipe.
import { Droplets, Plus } from "lucide-preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import { confirmDialog, pickFiles } from "../../bridge";
import { api } from "../../bridge/api";
import { notify } from "../../components/notices";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { watchFileDrop } from "../../components/fileDrop";
import { baseName, formatBytes, formatSavings } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import "../actions/actions.css";
import { ErrorRow, OutputRow, ReportPanel } from "../actions/ReportPanel";
import { hiddenBuiltins, type RunReport } from "../actions/runTypes";
import { useRun } from "../actions/useRun";
import { deepCopy } from "../actions/workflows";
import { DropletCard, restoreLabel } from "./DropletCard";
import { DropletEditor } from "./DropletEditor";
import { DROPLET_ZONE, dropletForZone, newDroplet, type Droplet } from "./droplets";

export default function DropletsView() {
  const [droplets, setDroplets] = useState<Droplet[]>([]);
  const { running, progress, report, setReport, busy, start } = useRun<{ droplet: Droplet; report: RunReport }>(
    "droplet-progress",
  );
  const [editing, setEditing] = useState<Droplet | null>(null);
  const [hidden, setHidden] = useState(0);

  const reload = useCallback(() => {
    api.droplets().then(
      (list) => setDroplets(list as unknown as Droplet[]),
      () => {},
    );
    api.builtinsHidden().then(
      (counts) => setHidden(hiddenBuiltins(counts, "droplets")),
      () => {},
    );
  }, []);

  useEffect(reload, [reload]);

  const run = async (droplet: Droplet, paths: string[]) => {
    if (paths.length === 0) return;
    await start(
      droplet.id,
      paths.length,
      async () => (await api.dropletRun(droplet.id, paths)) as unknown as RunReport,
      (answer) => ({ droplet, report: answer }),
    );
  };

  const dragZone = watchFileDrop((paths, zone) => {
    const droplet = dropletForZone(zone, droplets);
    if (droplet) void run(droplet, paths);
    else if (zone === null || zone === "window")
      notify({ text: tr("Drop the files onto a droplet card."), tone: "info" });
  });

  const remove = async (d: Droplet) => {
    const name = tr(d.name);
    const question = d.builtin
      ? tr("Remove droplet “{name}”? You can bring back built-in droplets at the bottom of this page.", { name })
      : tr("Delete droplet “{name}”?", { name });
    if (!(await confirmDialog(question))) return;
    await api.dropletDelete(d.id, true).then(reload, () => {});
  };

  const r = report?.report;
  return (
    <>
      <ViewHeader>
        <ViewTitle
          icon={Droplets}
          title={tr("Droplets")}
          sub={tr("Drop files on a droplet – get finished files back")}
        />
      </ViewHeader>
      <div class="view-body tab-body">
        <div class="card-grid">
          {droplets.map((d) => (
            <DropletCard
              key={d.id}
              droplet={d}
              running={running === d.id}
              anyRunning={running !== null}
              progress={running === d.id ? progress : null}
              dragOver={dragZone === `${DROPLET_ZONE}${d.id}`}
              onChoose={async () => {
                if (busy.current) return;
                void run(d, await pickFiles(tr("Files for {name}", { name: tr(d.name) })));
              }}
              onCancel={() => void api.dropletCancel().catch(() => {})}
              onEdit={() => setEditing(deepCopy(d))}
              onDelete={() => void remove(d)}
            />
          ))}
          <button type="button" class="new-tile" onClick={() => setEditing(newDroplet())}>
            <Plus size={20} />
            {tr("New droplet")}
          </button>
        </div>
        {report && r && (
          <ReportPanel
            onClose={() => setReport(null)}
            maxHeight={50}
            reveal={r.outputs.length > 0 ? r.outputs[0].path : null}
            header={
              <>
                {tr(report.droplet.name)}: {trPlural(r.outputs.length, "{n} file created", "{n} files created")}
                {r.bytesBefore > 0 && r.outputs.length > 0 && (
                  <span class="report-sizes">
                    {" "}
                    {formatBytes(r.bytesBefore)} → <b>{formatBytes(r.bytesAfter)}</b>{" "}
                    <span class={r.bytesAfter <= r.bytesBefore ? "savings-ok" : "savings-bad"}>
                      {formatSavings(r.bytesBefore, r.bytesAfter)}
                    </span>
                  </span>
                )}
              </>
            }
          >
            {r.outputs.map((o) => (
              <OutputRow
                key={o.path}
                file={o}
                extra={
                  o.source ? (
                    <span class="report-muted report-dir">{tr("from {app}", { app: baseName(o.source) })}</span>
                  ) : undefined
                }
              />
            ))}
            {r.errors.map((e, i) => (
              <ErrorRow key={i} error={e} />
            ))}
            {r.skipped.length > 0 && (
              <div class="report-row report-muted">
                {tr("Skipped (not supported by this droplet):")} {r.skipped.map(baseName).join(", ")}
              </div>
            )}
          </ReportPanel>
        )}
      </div>
      <ViewFooter>
        {hidden > 0 && (
          <button
            type="button"
            class="link"
            onClick={() => void api.builtinsRestore("droplets").then(reload, () => {})}
          >
            {restoreLabel(hidden)}
          </button>
        )}
        <span>{tr("Originals are never modified – results go to a separate folder")}</span>
      </ViewFooter>
      {editing && (
        <DropletEditor
          droplet={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            reload();
          }}
        />
      )}
    </>
  );
}

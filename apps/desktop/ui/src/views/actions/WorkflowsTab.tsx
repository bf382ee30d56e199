// The workflows tab: cards, pending files, runs with progress, the result panel and the editor.
import { Plus, Upload, X } from "lucide-preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import { useApp } from "../../app/AppContext";
import { confirmDialog, errorText, onEvent, pickFiles } from "../../bridge";
import { api } from "../../bridge/api";
import { IconButton } from "../../components/IconButton";
import { notify } from "../../components/notices";
import { ViewFooter } from "../../components/ViewFooter";
import { watchFileDrop } from "../../components/fileDrop";
import { baseName } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import { AiPromptBar } from "./AiPromptBar";
import { ErrorRow, OutputFolderPart, OutputRow, ReportPanel } from "./ReportPanel";
import { hiddenBuiltins, type AiStatus, type FlowReport } from "./runTypes";
import { useRun } from "./useRun";
import { WorkflowCard } from "./WorkflowCard";
import { WorkflowEditor } from "./WorkflowEditor";
import { deepCopy, newWorkflowTemplate, pendingNames, runKey, type Workflow } from "./workflows";

const ZONE = "wf-";

export function WorkflowsTab({ ai }: { ai: AiStatus | null }) {
  const { intent, clearIntent } = useApp();
  const [workflows, setWorkflows] = useState<Workflow[]>([]);
  const [pending, setPending] = useState<string[]>(() => intent.paths ?? []);
  const { running, progress, report, setReport, busy, start } = useRun<{ name: string; report: FlowReport }>(
    "workflow-progress",
  );
  const [editing, setEditing] = useState<Workflow | null>(() => (intent.newWorkflow ? newWorkflowTemplate() : null));
  const [hidden, setHidden] = useState(0);

  const reload = useCallback(() => {
    api.workflows().then(
      (list) => setWorkflows(list as unknown as Workflow[]),
      () => {},
    );
    api.builtinsHidden().then(
      (counts) => setHidden(hiddenBuiltins(counts, "workflows")),
      () => {},
    );
  }, []);

  useEffect(() => {
    reload();
    if ((intent.paths && intent.paths.length > 0) || intent.newWorkflow) clearIntent();
    return onEvent("workflows-changed", reload);
  }, [reload]); // the intent is read once, when the tab opens

  // A test run sends the edited record as a draft, even for a saved workflow.
  const run = async (workflow: Workflow, paths: string[], asDraft = false) => {
    if (paths.length === 0) return;
    await start(
      runKey(workflow),
      workflow.steps.length,
      async () =>
        (asDraft || workflow.id === ""
          ? await api.workflowRun(paths, null, workflow as unknown as Record<string, unknown>)
          : await api.workflowRun(paths, workflow.id, null)) as unknown as FlowReport,
      (flow) => {
        setPending([]);
        return { name: tr(workflow.name), report: flow };
      },
    );
  };

  const dragZone = watchFileDrop((paths, zone) => {
    if (zone && zone.startsWith(ZONE)) {
      const wf = workflows.find((w) => w.id === zone.slice(ZONE.length));
      if (wf) {
        void run(wf, paths);
        return;
      }
    }
    if (paths.length === 0) return;
    setPending(paths);
    notify({
      text: trPlural(paths.length, "{n} file ready – pick a workflow", "{n} files ready – pick a workflow"),
      tone: "info",
    });
  });

  const remove = async (wf: Workflow) => {
    const name = tr(wf.name);
    const question = wf.builtin
      ? tr("Remove workflow “{name}”? You can bring back built-in workflows below the list.", { name })
      : tr("Delete workflow “{name}”?", { name });
    if (!(await confirmDialog(question))) return;
    await api.workflowDelete(wf.id, true).then(reload, () => {});
  };

  const draft = async (request: string) => {
    try {
      setEditing((await api.aiWorkflow(request)) as unknown as Workflow);
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  };

  const flow = report?.report;
  return (
    <>
      <div class="view-body tab-body">
        <AiPromptBar
          ai={ai}
          onSubmit={draft}
          busyText={tr("Claude is drafting…")}
          placeholder={tr("e.g. Make each image a smaller JPG, add a preview PDF and copy both to ~/Shared/Review")}
        />
        {pending.length > 0 && (
          <div class="pending-bar">
            <Upload size={14} />
            <span>
              <b>{trPlural(pending.length, "{n} file ready:", "{n} files ready:")}</b> {pendingNames(pending, baseName)}{" "}
              – {tr("press Run on a workflow")}
            </span>
            <IconButton label={tr("Forget these files")} onClick={() => setPending([])}>
              <X size={14} />
            </IconButton>
          </div>
        )}
        <div class="card-grid card-grid-wide">
          {workflows.map((wf) => (
            <WorkflowCard
              key={wf.id}
              workflow={wf}
              running={running === wf.id}
              anyRunning={running !== null}
              progress={running === wf.id ? progress : null}
              dragOver={dragZone === `${ZONE}${wf.id}`}
              pending={pending.length}
              onRunPending={() => void run(wf, pending)}
              onChoose={async () => {
                if (busy.current) return;
                void run(wf, await pickFiles(tr("Files for {name}", { name: tr(wf.name) })));
              }}
              onCancel={() => void api.dropletCancel().catch(() => {})}
              onEdit={() => setEditing(deepCopy(wf))}
              onDelete={() => void remove(wf)}
            />
          ))}
          <button
            type="button"
            class="new-tile"
            title={tr("Build a workflow step by step")}
            onClick={() => setEditing(newWorkflowTemplate())}
          >
            <Plus size={20} />
            {tr("New workflow")}
          </button>
        </div>
        {report && flow && (
          <ReportPanel
            onClose={() => setReport(null)}
            maxHeight={55}
            reveal={flow.outputs.length > 0 ? flow.outputs[flow.outputs.length - 1].path : null}
            header={
              <>
                {report.name}: {trPlural(flow.outputs.length, "{n} file created", "{n} files created")}
                {flow.errors.length > 0 && <> · {trPlural(flow.errors.length, "{n} problem", "{n} problems")}</>}
              </>
            }
          >
            {flow.outputs.map((o) => (
              <OutputRow key={o.path} file={o} extra={<OutputFolderPart path={o.path} />} />
            ))}
            {flow.errors.map((e, i) => (
              <ErrorRow key={i} error={e} />
            ))}
            {flow.logs.map((log, i) => (
              <pre key={i} class="report-log">
                {log}
              </pre>
            ))}
          </ReportPanel>
        )}
      </div>
      <ViewFooter>
        {hidden > 0 && (
          <button
            type="button"
            class="link"
            onClick={async () => {
              await api.builtinsRestore("workflows").then(reload, () => {});
            }}
          >
            {trPlural(hidden, "Restore {n} built-in workflow", "Restore {n} built-in workflows")}
          </button>
        )}
        <span>{tr("Originals are never changed · results go to the output folder")}</span>
      </ViewFooter>
      {editing && (
        <WorkflowEditor
          workflow={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            reload();
          }}
          onTest={(wf, paths) => {
            setEditing(null);
            void run(wf, paths, true);
          }}
        />
      )}
    </>
  );
}

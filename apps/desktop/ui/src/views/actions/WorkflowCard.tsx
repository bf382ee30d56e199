// One workflow: its steps, output, drop area and run buttons.
import { Sparkles, SquareTerminal, Trash2, Workflow as WorkflowIcon } from "lucide-preact";
import { Button } from "../../components/Button";
import { IconButton } from "../../components/IconButton";
import { tr, trPlural } from "../../texts";
import { iconFor, WORKFLOW_ICONS } from "./icons";
import { RunArea } from "./ProgressArea";
import type { RunProgress } from "./runTypes";
import { flowStepLabel, hasShellStep, sourceHint, type Workflow } from "./workflows";

export interface WorkflowCardProps {
  workflow: Workflow;
  running: boolean;
  anyRunning: boolean;
  progress: RunProgress | null;
  dragOver: boolean;
  pending: number;
  onRunPending: () => void;
  onChoose: () => void;
  onCancel: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function WorkflowCard(props: WorkflowCardProps) {
  const { workflow: wf, running, anyRunning, progress, dragOver, pending } = props;
  const Icon = iconFor(WORKFLOW_ICONS, wf.icon, WorkflowIcon);
  const name = tr(wf.name);
  return (
    <article class={`run-card${dragOver ? " is-over" : ""}`} data-drop={`wf-${wf.id}`} aria-label={name}>
      <div class="card-top">
        <span class="card-icon">
          <Icon size={19} />
        </span>
        <div class="card-heading">
          <div class="card-name">
            <span class="one-line">{name}</span>
            {wf.prompt && (
              <span class="ai-mark" title={tr("Created with AI from: “{prompt}”", { prompt: wf.prompt })}>
                <Sparkles size={12} />
              </span>
            )}
          </div>
          {wf.description && <div class="card-desc">{tr(wf.description)}</div>}
        </div>
      </div>
      <ol class="flow-steps">
        {wf.steps.map((step, i) => (
          <li key={i} title={sourceHint(step, i)}>
            <span class="flow-num">{i + 1}</span>
            <span class="flow-label">{flowStepLabel(step)}</span>
            {i > 0 && step.source === "input" && <span class="flow-src">{tr("from originals")}</span>}
            {i > 0 && step.source === "all" && <span class="flow-src">{tr("all results")}</span>}
          </li>
        ))}
      </ol>
      <div class="card-muted">
        {wf.output.type === "folder"
          ? tr("Results → {path}", { path: wf.output.path })
          : tr("Results → “VORLIX Output” next to the files")}
      </div>
      {hasShellStep(wf.steps) && (
        <div class="card-warn">
          <SquareTerminal size={12} />
          {tr("Runs a shell command")}
        </div>
      )}
      <RunArea progress={running ? progress : null} dragOver={dragOver} small />
      <div class="card-buttons">
        {running ? (
          <Button size="sm" variant="danger" onClick={props.onCancel}>
            {tr("Cancel")}
          </Button>
        ) : pending > 0 ? (
          <Button
            size="sm"
            variant="primary"
            disabled={anyRunning}
            onClick={props.onRunPending}
            title={trPlural(pending, "Run on {n} file", "Run on {n} files")}
          >
            {tr("Run on {n}", { n: pending })}
          </Button>
        ) : (
          <Button
            size="sm"
            disabled={anyRunning}
            onClick={props.onChoose}
            title={tr("Choose files and run this workflow")}
          >
            {tr("Choose files…")}
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={props.onEdit} title={tr("Change steps, sources and target folder")}>
          {tr("Edit")}
        </Button>
        <span class="spacer" />
        <IconButton label={tr("Delete workflow")} disabled={running} onClick={props.onDelete}>
          <Trash2 size={14} />
        </IconButton>
      </div>
    </article>
  );
}

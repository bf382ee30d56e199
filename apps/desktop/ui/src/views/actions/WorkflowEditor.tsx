// The dialog that builds a workflow step by step, reviews drafts, test-runs and saves.
import { ArrowDown, ArrowUp, Folder, TriangleAlert, X } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { confirmDialog, errorText, pickFiles, pickFolder } from "../../bridge";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { IconButton } from "../../components/IconButton";
import { notify } from "../../components/notices";
import { Segmented } from "../../components/Segmented";
import { Select } from "../../components/Select";
import { Switch } from "../../components/Switch";
import { NumberField } from "../../components/NumberField";
import { TextInput } from "../../components/TextInput";
import { tr } from "../../texts";
import { WORKFLOW_ICONS } from "./icons";
import { OutputFolderPicker } from "./OutputFolderPicker";
import { targetFolder } from "./runTypes";
import {
  duplicateOf,
  FLOW_STEP_KINDS,
  flowKindDescription,
  flowKindLabel,
  hasShellStep,
  moveStep,
  readQuality,
  readSide,
  removeStep,
  replaceStep,
  targetKbValue,
  type FlowStep,
  type Workflow,
} from "./workflows";

export interface WorkflowEditorProps {
  workflow: Workflow;
  onClose: () => void;
  onSaved: () => void;
  onTest: (workflow: Workflow, paths: string[]) => void;
}

export function editorTitle(wf: Workflow): string {
  if (wf.id === "" && wf.prompt) return tr("Review AI draft");
  if (wf.id === "") return tr("New workflow");
  return tr("Edit “{name}”", { name: tr(wf.name) });
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" ? v : null);

// A field of a step with its name shown above it.
function StepField({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <label class="step-field">
      <span class="step-field-label">{label}</span>
      {children}
    </label>
  );
}

function StepControls({ step, onChange }: { step: FlowStep; onChange: (step: FlowStep) => void }) {
  const set = (member: string, value: unknown) => onChange({ ...step, [member]: value });
  switch (step.type) {
    case "image":
      return (
        <div class="step-controls">
          <StepField label={tr("Max width")}>
            <NumberField
              class="num"
              value={num(step.maxWidth)}
              title={tr("Max width in px (0 = keep)")}
              aria-label={tr("Max width in px (0 = keep)")}
              read={readSide}
              onValue={(v) => set("maxWidth", v)}
            />
          </StepField>
          <StepField label={tr("Max height")}>
            <NumberField
              class="num"
              value={num(step.maxHeight)}
              title={tr("Max height in px (0 = keep)")}
              aria-label={tr("Max height in px (0 = keep)")}
              read={readSide}
              onValue={(v) => set("maxHeight", v)}
            />
          </StepField>
          {/* Not a label: a press on it would choose the first format. */}
          <div class="step-field">
            <span class="step-field-label">{tr("Format")}</span>
            <Segmented
              value={str(step.format) || "keep"}
              onChange={(v) => set("format", v)}
              label={tr("Format")}
              options={[
                { value: "keep", label: tr("Keep") },
                { value: "jpeg", label: "JPG" },
                { value: "webp", label: "WebP" },
                { value: "png", label: "PNG" },
              ]}
            />
          </div>
          <StepField label={tr("Quality")}>
            <NumberField
              class="num"
              value={num(step.quality)}
              title={tr("Quality 1–100")}
              aria-label={tr("Quality 1–100")}
              read={readQuality}
              onValue={(v) => set("quality", v)}
            />
          </StepField>
          <StepField label={tr("Target size (KB)")}>
            <NumberField
              class="num num-wide"
              value={num(step.targetKb)}
              placeholder={tr("KB max")}
              title={tr("Optional target size per file in KB")}
              aria-label={tr("Optional target size per file in KB")}
              read={targetKbValue}
              onValue={(v) => set("targetKb", v)}
            />
          </StepField>
          <StepField label={tr("Suffix")}>
            <TextInput
              class="suffix"
              value={str(step.suffix)}
              placeholder={tr("-suffix")}
              title={tr("Added to the file name, e.g. photo-small.jpg")}
              onValue={(v) => set("suffix", v)}
            />
          </StepField>
        </div>
      );
    case "pdf":
    case "zip":
      return (
        <div class="step-controls">
          <TextInput
            value={str(step.name)}
            title={tr("File name without extension")}
            aria-label={tr("File name without extension")}
            onValue={(v) => set("name", v)}
          />
        </div>
      );
    case "rename":
      return (
        <div class="step-controls">
          <TextInput
            class="mono"
            value={str(step.pattern)}
            title="{name} {n} {n:3} {date} {ext}"
            aria-label={tr("Pattern")}
            onValue={(v) => set("pattern", v)}
          />
        </div>
      );
    case "cleanText":
      return <div class="step-controls step-note">{tr("Plain text, trimmed lines, single blank lines")}</div>;
    case "copyTo":
      return (
        <div class="step-controls">
          <TextInput
            class="mono"
            value={str(step.folder)}
            placeholder="~/Desktop/Review"
            title={tr("Target folder – created if it doesn’t exist")}
            aria-label={tr("Target folder – created if it doesn’t exist")}
            onValue={(v) => set("folder", v)}
          />
          <Button
            size="sm"
            onClick={async () => {
              const dir = await pickFolder(tr("Copy to folder"));
              if (dir) set("folder", dir);
            }}
          >
            <Folder size={13} />
            {tr("Choose…")}
          </Button>
        </div>
      );
    case "shell":
      return (
        <div class="step-controls step-shell">
          <textarea
            class="input mono-area"
            rows={2}
            spellcheck={false}
            aria-label={tr("Command")}
            value={str(step.command)}
            onInput={(e) => set("command", (e.currentTarget as HTMLTextAreaElement).value)}
          />
          <div class="step-shell-line">
            <Switch checked={step.perFile === true} onChange={(on) => set("perFile", on)} label={tr("Once per file")} />
            <span>
              {step.perFile === true ? tr("Once per file") : tr("Once for all files")} ·{" "}
              {tr("placeholders (already quoted):")}
            </span>
            <code>{"{file} {files} {name} {stem} {ext} {dir} {out}"}</code>
          </div>
        </div>
      );
    default:
      return null;
  }
}

export function WorkflowEditor({ workflow, onClose, onSaved, onTest }: WorkflowEditorProps) {
  const [wf, setWf] = useState<Workflow>(workflow);
  const [saving, setSaving] = useState(false);
  const update = (patch: Partial<Workflow>) => setWf((w) => ({ ...w, ...patch }));
  const setSteps = (steps: FlowStep[]) => update({ steps });

  const save = async (duplicate: boolean) => {
    if (saving) return;
    setSaving(true);
    try {
      await api.workflowSave((duplicate ? duplicateOf(wf) : wf) as unknown as Record<string, unknown>);
      notify({ text: duplicate ? tr("Workflow duplicated") : tr("Workflow saved"), tone: "ok" });
      onSaved();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  const sourceLabel = (index: number) =>
    [
      ["previous", index === 0 ? tr("dropped files") : tr("previous result")],
      ["input", tr("original files")],
      ["all", tr("all results so far")],
    ] as const;

  return (
    <Dialog title={editorTitle(wf)} onClose={onClose} width={640}>
      {wf.prompt && (
        <div class="tint-note">
          {tr("Drafted by Claude from:")} <i>“{wf.prompt}”</i>.{" "}
          {tr("Check the steps – nothing runs until you press Run or Save.")}
        </div>
      )}
      <div class="editor-row">
        <TextInput
          value={wf.name}
          aria-label={tr("Name")}
          placeholder={tr("Name")}
          onValue={(name) => update({ name })}
        />
        <div class="icon-choice">
          <Select
            value={wf.icon}
            label={tr("Icon")}
            onChange={(icon) => update({ icon })}
            options={Object.keys(WORKFLOW_ICONS).map((n) => [n, n] as const)}
          />
        </div>
      </div>
      <TextInput
        value={wf.description}
        placeholder={tr("What does it do? (shown on the card)")}
        aria-label={tr("Description")}
        onValue={(description) => update({ description })}
      />
      <div class="editor-heading">{tr("Steps")}</div>
      <div class="step-list">
        {wf.steps.map((step, i) => (
          <div key={i} class="step-box" data-step={step.type}>
            <div class="step-line">
              <span class="flow-num">{i + 1}</span>
              <span class="step-kind">{flowKindLabel(step.type)}</span>
              <span class="step-uses">{tr("uses")}</span>
              <div class="step-source">
                <Select
                  value={String(step.source)}
                  label={tr("Source")}
                  options={sourceLabel(i)}
                  onChange={(source) => setSteps(replaceStep(wf.steps, i, { ...step, source }))}
                />
              </div>
              <span class="spacer" />
              <IconButton label={tr("Move up")} disabled={i === 0} onClick={() => setSteps(moveStep(wf.steps, i, -1))}>
                <ArrowUp size={13} />
              </IconButton>
              <IconButton
                label={tr("Move down")}
                disabled={i === wf.steps.length - 1}
                onClick={() => setSteps(moveStep(wf.steps, i, 1))}
              >
                <ArrowDown size={13} />
              </IconButton>
              <IconButton label={tr("Remove step")} onClick={() => setSteps(removeStep(wf.steps, i))}>
                <X size={13} />
              </IconButton>
            </div>
            <StepControls step={step} onChange={(s) => setSteps(replaceStep(wf.steps, i, s))} />
          </div>
        ))}
      </div>
      <Select
        value=""
        label={tr("+ Add step…")}
        options={[
          ["", tr("+ Add step…")],
          ...FLOW_STEP_KINDS.map((k) => [k.type, `${flowKindLabel(k.type)} – ${flowKindDescription(k)}`] as const),
        ]}
        onChange={(type) => {
          const kind = FLOW_STEP_KINDS.find((k) => k.type === type);
          if (kind) setSteps([...wf.steps, kind.create()]);
        }}
      />
      <div class="editor-output">
        <span class="editor-label" title={tr("Where image versions, PDFs and ZIPs are written")}>
          {tr("Output folder")}
        </span>
        <OutputFolderPicker
          value={targetFolder(wf.output)}
          nextToFiles={wf.output.type === "nextToInput"}
          onNextToFiles={() => update({ output: { type: "nextToInput" } })}
          onChange={(path) => update({ output: { type: "folder", path } })}
          defaultName={wf.name || "VORLIX"}
        />
      </div>
      {hasShellStep(wf.steps) && (
        <div class="warn-note">
          <TriangleAlert size={14} />
          {wf.prompt
            ? tr(
                "Shell steps run with your user rights. Read the command before you save it – especially when it was written by AI.",
              )
            : tr("Shell steps run with your user rights. Read the command before you save it.")}
        </div>
      )}
      <div class="dialog-actions editor-actions">
        {wf.builtin && wf.id !== "" && (
          <Button
            variant="ghost"
            title={tr("Back to the original steps")}
            onClick={async () => {
              await api.workflowDelete(wf.id, false).then(onSaved, () => {});
            }}
          >
            {tr("Reset")}
          </Button>
        )}
        {!wf.builtin && wf.id !== "" && (
          <Button
            variant="danger"
            onClick={async () => {
              if (!(await confirmDialog(tr("Delete workflow “{name}”?", { name: tr(wf.name) })))) return;
              await api.workflowDelete(wf.id, false).then(onSaved, () => {});
            }}
          >
            {tr("Delete")}
          </Button>
        )}
        <Button
          title={tr("Run this draft once on some files, without saving")}
          onClick={async () => {
            const paths = await pickFiles(tr("Test files"));
            if (paths.length > 0) onTest(wf, paths);
          }}
        >
          {tr("Test run…")}
        </Button>
        <span class="spacer" />
        {wf.id !== "" && (
          <Button disabled={saving} onClick={() => void save(true)}>
            {tr("Duplicate")}
          </Button>
        )}
        <Button variant="primary" disabled={saving} onClick={() => void save(false)}>
          {tr("Save")}
        </Button>
      </div>
    </Dialog>
  );
}

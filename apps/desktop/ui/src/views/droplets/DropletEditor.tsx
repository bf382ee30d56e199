// The dialog that edits a droplet's name, icon, steps and output target.
import { X } from "lucide-preact";
import { useState } from "preact/hooks";
import { confirmDialog, errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { IconButton } from "../../components/IconButton";
import { notify } from "../../components/notices";
import { Segmented } from "../../components/Segmented";
import { Select } from "../../components/Select";
import { NumberField } from "../../components/NumberField";
import { TextInput } from "../../components/TextInput";
import { tr } from "../../texts";
import { DROPLET_ICONS } from "../actions/icons";
import { OutputFolderPicker } from "../actions/OutputFolderPicker";
import { targetFolder } from "../actions/runTypes";
import { duplicateOf, readQuality, readSide, removeStep, replaceStep, targetKbValue } from "../actions/workflows";
import { acceptsFromSteps, DROPLET_STEP_KINDS, dropletKindLabel, type Droplet, type DropletStep } from "./droplets";

const str = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" ? v : null);

function Controls({ step, onChange }: { step: DropletStep; onChange: (s: DropletStep) => void }) {
  const set = (member: string, value: unknown) => onChange({ ...step, [member]: value });
  switch (step.type) {
    case "resize":
      return (
        <>
          <NumberField
            class="num"
            value={num(step.maxWidth)}
            aria-label={tr("Max width")}
            title={tr("Max width")}
            read={readSide}
            onValue={(v) => set("maxWidth", v)}
          />
          <NumberField
            class="num"
            value={num(step.maxHeight)}
            aria-label={tr("Max height")}
            title={tr("Max height")}
            read={readSide}
            onValue={(v) => set("maxHeight", v)}
          />
          <span>px</span>
        </>
      );
    case "convert":
      return (
        <Segmented
          value={str(step.format)}
          onChange={(v) => set("format", v)}
          label={tr("Convert format")}
          options={[
            { value: "webp", label: "WebP" },
            { value: "jpeg", label: "JPG" },
            { value: "png", label: "PNG" },
          ]}
        />
      );
    case "compress":
      return (
        <>
          <NumberField
            class="num"
            value={num(step.quality)}
            aria-label={tr("Quality")}
            title={tr("Quality")}
            read={readQuality}
            onValue={(v) => set("quality", v)}
          />
          <span>{tr("quality")}</span>
          <NumberField
            class="num"
            value={num(step.targetKb)}
            placeholder="—"
            aria-label={tr("Target size (KB)")}
            title={tr("Target size (KB)")}
            read={targetKbValue}
            onValue={(v) => set("targetKb", v)}
          />
          <span>{tr("KB max")}</span>
        </>
      );
    case "rotate":
      return (
        <Segmented
          value={String(step.degrees)}
          onChange={(v) => set("degrees", Number(v))}
          label={tr("Rotate")}
          options={[
            { value: "90", label: "90°" },
            { value: "180", label: "180°" },
            { value: "270", label: "270°" },
          ]}
        />
      );
    case "rename":
      return (
        <TextInput
          class="mono"
          value={str(step.pattern)}
          aria-label={tr("Pattern")}
          onValue={(v) => set("pattern", v)}
        />
      );
    case "zip":
    case "pdf":
      return <TextInput value={str(step.name)} aria-label={tr("File name")} onValue={(v) => set("name", v)} />;
    case "cleanText":
      return <span class="step-note">{tr("Plain text, trimmed lines, single blank lines")}</span>;
    default:
      return null;
  }
}

export function DropletEditor({
  droplet,
  onClose,
  onSaved,
}: {
  droplet: Droplet;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [d, setD] = useState<Droplet>(droplet);
  const [saving, setSaving] = useState(false);
  const update = (patch: Partial<Droplet>) => setD((old) => ({ ...old, ...patch }));
  const setSteps = (steps: DropletStep[]) => update({ steps });

  const save = async (duplicate: boolean) => {
    if (saving) return;
    const base = duplicate ? duplicateOf(d) : d;
    setSaving(true);
    try {
      await api.dropletSave({ ...base, accepts: acceptsFromSteps(base.steps) } as unknown as Record<string, unknown>);
      notify({ text: duplicate ? tr("Droplet duplicated") : tr("Droplet saved"), tone: "ok" });
      onSaved();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      title={d.id ? tr("Edit “{name}”", { name: tr(droplet.name) }) : tr("New droplet")}
      onClose={onClose}
      width={560}
    >
      <div class="editor-row">
        <TextInput
          value={d.name}
          aria-label={tr("Name")}
          placeholder={tr("Name")}
          onValue={(name) => update({ name })}
        />
        <div class="icon-choice">
          <Select
            value={d.icon}
            label={tr("Icon")}
            onChange={(icon) => update({ icon })}
            options={Object.keys(DROPLET_ICONS).map((n) => [n, n] as const)}
          />
        </div>
      </div>
      <TextInput
        value={d.description}
        placeholder={tr("Description")}
        aria-label={tr("Description")}
        onValue={(description) => update({ description })}
      />
      <div class="editor-heading">{tr("Steps (in order)")}</div>
      <div class="step-list">
        {d.steps.map((step, i) => (
          <div key={i} class="step-box step-line droplet-step" data-step={step.type}>
            <span class="flow-num">{i + 1}</span>
            <span class="step-kind">{dropletKindLabel(step.type)}</span>
            <div class="step-controls">
              <Controls step={step} onChange={(s) => setSteps(replaceStep(d.steps, i, s))} />
            </div>
            <span class="spacer" />
            <IconButton label={tr("Remove step")} onClick={() => setSteps(removeStep(d.steps, i))}>
              <X size={13} />
            </IconButton>
          </div>
        ))}
      </div>
      <Select
        value=""
        label={tr("+ Add step…")}
        options={[["", tr("+ Add step…")], ...DROPLET_STEP_KINDS.map((k) => [k.type, tr(k.label)] as const)]}
        onChange={(type) => {
          const kind = DROPLET_STEP_KINDS.find((k) => k.type === type);
          if (kind) setSteps([...d.steps, kind.create()]);
        }}
      />
      <div class="field-hint">{tr("ZIP/PDF must be the last step. Image and text steps can’t be mixed.")}</div>
      <div class="editor-output">
        <span class="editor-label">{tr("Output")}</span>
        <OutputFolderPicker
          value={targetFolder(d.output)}
          nextToFiles={d.output.type === "nextToInput"}
          onNextToFiles={() => update({ output: { type: "nextToInput" } })}
          onChange={(path) => update({ output: { type: "folder", path } })}
          defaultName={d.name || "VORLIX"}
        />
      </div>
      <div class="dialog-actions editor-actions">
        {d.builtin && d.id !== "" && (
          <Button variant="ghost" onClick={() => void api.dropletDelete(d.id, false).then(onSaved, () => {})}>
            {tr("Reset")}
          </Button>
        )}
        {!d.builtin && d.id !== "" && (
          <Button
            variant="danger"
            onClick={async () => {
              if (!(await confirmDialog(tr("Delete droplet “{name}”?", { name: tr(d.name) })))) return;
              await api.dropletDelete(d.id, false).then(onSaved, () => {});
            }}
          >
            {tr("Delete")}
          </Button>
        )}
        <span class="spacer" />
        {d.id !== "" && (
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

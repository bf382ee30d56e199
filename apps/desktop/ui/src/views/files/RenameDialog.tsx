// Batch rename: a rule built from a form, the native side's live plan, and renaming in place.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { ArrowRight } from "lucide-preact";
import { errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { FileName } from "../../components/FileName";
import { notify } from "../../components/notices";
import { NumberField } from "../../components/NumberField";
import { Segmented } from "../../components/Segmented";
import { Select } from "../../components/Select";
import { baseName } from "../../lib/format";
import { tr, trMessage, trPlural } from "../../texts";
import { RenamePlanner, type PlannerState } from "./renamePlanner";
import {
  NUMBER_FIELDS,
  RENAME_FORM_START,
  RENAME_MODES,
  RENAME_MODE_KEY,
  numberField,
  planSummary,
  ruleFor,
  storedRenameMode,
  type PlanEntry,
  type RenameForm,
  type RenameMode,
} from "./renameRule";
import "./files.css";

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

const DATE_FORMATS: [string, string][] = [
  ["YYYY-MM-DD", "2026-11-24"],
  ["YYYYMMDD", "20261124"],
  ["DD.MM.YYYY", "24.11.2026"],
  ["YYYY-MM", "2026-11"],
];
const SEPARATORS: [string, string][] = [
  [" ", "Space"],
  ["-", "-"],
  ["_", "_"],
  ["", "None"],
];

// The field of the mode that takes the focus when the mode changes.
const FOCUS_FIELD: Partial<Record<RenameMode, string>> = {
  replaceFirst: "find",
  replaceLast: "find",
  replaceAll: "find",
  wildcard: "find",
  regex: "find",
  append: "text",
  prepend: "text",
  insert: "text",
  pattern: "pattern",
};

export function RenameDialog({ paths, onClose }: { paths: string[]; onClose: () => void }) {
  const [mode, setModeState] = useState<RenameMode>(() => storedRenameMode(storage()));
  const [form, setForm] = useState<RenameForm>(RENAME_FORM_START);
  const [planner, setPlanner] = useState<PlannerState>({ plan: [], pending: true });
  const [busy, setBusy] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  const modeChanged = useRef(false);
  const plannerRef = useRef<RenamePlanner | null>(null);
  if (!plannerRef.current) {
    plannerRef.current = new RenamePlanner(
      (p, rule) => api.renamePlan(p, rule) as unknown as Promise<PlanEntry[]>,
      setPlanner,
    );
  }

  const rule = useMemo(() => ruleFor(mode, form), [mode, form]);
  // In the same turn as the render that holds new inputs, so that no click or key can reach the
  // button while it still offers the plan of the old ones.
  useLayoutEffect(() => plannerRef.current!.update(paths, rule), [paths, rule]);
  useEffect(() => () => plannerRef.current!.dispose(), []);
  useEffect(() => {
    if (!modeChanged.current) return;
    const field = FOCUS_FIELD[mode];
    if (field) body.current?.querySelector<HTMLInputElement>(`[data-field="${field}"]`)?.focus();
  }, [mode]);

  const setMode = (m: RenameMode) => {
    modeChanged.current = true;
    setModeState(m);
    try {
      storage()?.setItem(RENAME_MODE_KEY, m);
    } catch {
      // the mode is only remembered for next time
    }
  };
  const set = <K extends keyof RenameForm>(key: K, value: RenameForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const text = (
    key: "find" | "with" | "text" | "pattern",
    label: string,
    extra: { mono?: boolean; placeholder?: string; autofocus?: boolean } = {},
  ) => (
    <label class="field">
      <span class="field-label">{label}</span>
      <input
        class={`input${extra.mono ? " mono" : ""}`}
        data-field={key}
        data-autofocus={extra.autofocus ? true : undefined}
        value={form[key]}
        placeholder={extra.placeholder}
        spellcheck={false}
        onInput={(e) => set(key, (e.target as HTMLInputElement).value)}
      />
    </label>
  );
  const number = (key: keyof typeof NUMBER_FIELDS, label: string) => {
    const limits: { min: number; max?: number } = NUMBER_FIELDS[key];
    return (
      <label class="field field-number">
        <span class="field-label">{label}</span>
        <NumberField
          min={limits.min}
          max={limits.max}
          value={form[key]}
          read={(typed) => numberField(typed, limits.min, limits.max)}
          onValue={(n) => set(key, n)}
        />
      </label>
    );
  };
  const anchor = (labels: [string, string]) => (
    <label class="field">
      <span class="field-label">{tr("Counted from")}</span>
      <Select
        value={form.from}
        options={[
          ["start", tr(labels[0])],
          ["end", tr(labels[1])],
        ]}
        onChange={(v: string) => set("from", v as "start" | "end")}
      />
    </label>
  );
  const separator = (
    <label class="field">
      <span class="field-label">{tr("Separator")}</span>
      <Select
        value={form.separator}
        options={SEPARATORS.map(([v, l]) => [v, tr(l)] as [string, string])}
        onChange={(v: string) => set("separator", v)}
      />
    </label>
  );

  let fields;
  switch (mode) {
    case "replaceFirst":
    case "replaceLast":
    case "replaceAll":
    case "wildcard":
    case "regex":
      fields = (
        <>
          {text(
            "find",
            mode === "wildcard"
              ? tr("Find (* = any text, ? = one character)")
              : mode === "regex"
                ? tr("Regular expression")
                : tr("Find"),
            {
              mono: mode === "regex",
              autofocus: true,
            },
          )}
          {text("with", mode === "regex" ? tr("Replace with ($1, $2 …)") : tr("Replace with"))}
          {mode !== "wildcard" && (
            <label class="check">
              <input
                type="checkbox"
                checked={form.ignoreCase}
                onChange={(e) => set("ignoreCase", (e.target as HTMLInputElement).checked)}
              />
              {tr("Ignore case")}
            </label>
          )}
        </>
      );
      break;
    case "append":
    case "prepend":
      fields = text("text", mode === "append" ? tr("Text to add at the end") : tr("Text to add at the start"), {
        autofocus: true,
      });
      break;
    case "remove":
      fields = (
        <div class="field-row">
          {number("count", tr("Characters"))}
          {number("offset", tr("Skip first"))}
          {anchor(["Start", "End"])}
        </div>
      );
      break;
    case "insert":
      fields = (
        <>
          {text("text", tr("Text"), { autofocus: true })}
          <div class="field-row">
            {number("offset", tr("Position"))}
            {anchor(["Start", "End"])}
          </div>
        </>
      );
      break;
    case "case":
      fields = (
        <Segmented
          value={form.caseMode}
          options={[
            { value: "lower", label: tr("lowercase") },
            { value: "upper", label: tr("UPPERCASE") },
            { value: "title", label: tr("Title Case") },
            { value: "sentence", label: tr("Sentence case") },
          ]}
          onChange={(v: string) => set("caseMode", v as RenameForm["caseMode"])}
        />
      );
      break;
    case "sequence": {
      const name = form.replaceName ? "replace" : form.from;
      fields = (
        <>
          {text("text", tr("Text before the number"), { placeholder: tr("e.g. Holiday "), autofocus: true })}
          <div class="field-row">
            {number("start", tr("Start at"))}
            {number("digits", tr("Digits"))}
            <label class="field">
              <span class="field-label">{tr("Name")}</span>
              <Select
                value={name}
                options={[
                  ["end", tr("Keep, number after")],
                  ["start", tr("Keep, number before")],
                  ["replace", tr("Replace with the number")],
                ]}
                onChange={(v: string) =>
                  setForm((f) =>
                    v === "replace"
                      ? { ...f, replaceName: true }
                      : { ...f, replaceName: false, from: v as "start" | "end" },
                  )
                }
              />
            </label>
            {!form.replaceName && separator}
          </div>
        </>
      );
      break;
    }
    case "date":
      fields = (
        <div class="field-row">
          <label class="field">
            <span class="field-label">{tr("Date")}</span>
            <Select
              value={form.source}
              options={[
                ["today", tr("Today")],
                ["modified", tr("Date modified")],
              ]}
              onChange={(v: string) => set("source", v as "today" | "modified")}
            />
          </label>
          <label class="field">
            <span class="field-label">{tr("Format")}</span>
            <Select value={form.format} options={DATE_FORMATS} onChange={(v: string) => set("format", v)} />
          </label>
          <label class="field">
            <span class="field-label">{tr("Position")}</span>
            <Select
              value={form.from}
              options={[
                ["start", tr("Before the name")],
                ["end", tr("After the name")],
              ]}
              onChange={(v: string) => set("from", v as "start" | "end")}
            />
          </label>
          {separator}
        </div>
      );
      break;
    case "pattern":
      fields = (
        <>
          <div class="field-row">
            {text("pattern", tr("Pattern"), { mono: true, autofocus: true })}
            {number("start", tr("Start number"))}
          </div>
          <div class="rename-tokens">
            {tr("Tokens:")} <code>{"{name}"}</code> {tr("original name")} · <code>{"{n}"}</code> {tr("counter")} ·{" "}
            <code>{"{n:3}"}</code> {tr("padded")} · <code>{"{date}"}</code> {tr("today")} · <code>{"{ext}"}</code>
          </div>
        </>
      );
      break;
  }

  const { conflicts, changes } = planSummary(planner.plan);
  const applicable = plannerRef.current.applicable();
  const apply = async () => {
    const plan = plannerRef.current!.applicable();
    if (!plan) return;
    setBusy(true);
    try {
      const n = (await api.renameApply(plan as unknown as Record<string, unknown>)) as unknown as number;
      notify({ text: trPlural(n, "Renamed {n} file", "Renamed {n} files"), tone: "ok" });
      onClose();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      title={trPlural(paths.length, "Batch rename {n} file", "Batch rename {n} files")}
      width={600}
      onClose={onClose}
    >
      <div class="rename-form" ref={body}>
        <Select
          value={mode}
          options={RENAME_MODES.map(([m, label]) => [m, tr(label)] as [string, string])}
          onChange={(v: string) => setMode(v as RenameMode)}
        />
        {fields}
        <p class="rename-note">{tr("The extension is kept. This renames the files in place.")}</p>
      </div>
      <div class="rename-plan scroll" aria-label={tr("Preview")} aria-busy={planner.pending}>
        {planner.plan.map((entry) => {
          const state = entry.problem !== null ? "is-problem" : entry.to === entry.from ? "is-same" : "is-changed";
          return (
            <div class="plan-row" key={entry.from}>
              <span class="plan-from">
                <FileName name={baseName(entry.from)} />
              </span>
              <ArrowRight size={12} />
              <span class={`plan-to ${state}`} title={entry.problem !== null ? trMessage(entry.problem) : undefined}>
                <FileName name={baseName(entry.to)} />
              </span>
            </div>
          );
        })}
      </div>
      {conflicts.length > 0 && (
        <div class="rename-conflicts">
          {trPlural(conflicts.length, "{n} conflict", "{n} conflicts")}: {trMessage(conflicts[0].problem ?? "")}
        </div>
      )}
      <div class="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          {tr("Cancel")}
        </Button>
        <Button variant="primary" disabled={!applicable || busy} onClick={() => void apply()}>
          {changes > 0 ? trPlural(changes, "Rename {n} file", "Rename {n} files") : tr("Rename")}
        </Button>
      </div>
    </Dialog>
  );
}

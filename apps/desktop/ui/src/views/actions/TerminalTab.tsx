// The terminal tab: saved shell commands with {{placeholders}}, run here, in a terminal, or pasted.
import { ClipboardPaste, Copy, Pencil, Play, Plus, SquareTerminal, Trash2 } from "lucide-preact";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { useApp } from "../../app/AppContext";
import { confirmDialog, errorText } from "../../bridge";
import { api } from "../../bridge/api";
import type { PasteOutcome } from "../../bridge/types";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { IconButton } from "../../components/IconButton";
import { notify } from "../../components/notices";
import { Spinner } from "../../components/Spinner";
import { TextInput } from "../../components/TextInput";
import { ViewFooter } from "../../components/ViewFooter";
import { MOD_KEY, relativeTime } from "../../lib/format";
import { tr } from "../../texts";
import { AiPromptBar } from "./AiPromptBar";
import { CommandEditor, type Editing } from "./CommandEditor";
import type { AiStatus } from "./runTypes";
import {
  commandFromDraft,
  currentCommand,
  filterCommands,
  newCommand,
  NO_RUNS,
  outputStatus,
  placeholderNames,
  previewLine,
  runEnded,
  runStarted,
  selectionChanged,
  type CommandDraft,
  type Runs,
  type ShellOutput,
  type TerminalCommand,
} from "./terminal";

const failed = (error: unknown) => notify({ text: errorText(error), tone: "error" });

export function TerminalTab({ ai }: { ai: AiStatus | null }) {
  const { handleOutcome } = useApp();
  const [commands, setCommands] = useState<TerminalCommand[]>([]);
  const [search, setSearch] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  // The fields belong to one command; another command starts with empty ones.
  const [typed, setTyped] = useState<{ id: string | null; values: Record<string, string> }>({ id: null, values: {} });
  const [runs, setRuns] = useState<Runs>(NO_RUNS);
  const [editing, setEditing] = useState<Editing | null>(null);
  const searchField = useRef<HTMLInputElement>(null);
  // Set at once, so a second press cannot start another run before the first answers.
  const busy = useRef(false);

  const reload = useCallback(() => {
    api.commands().then(
      (list) => setCommands(list as unknown as TerminalCommand[]),
      () => {},
    );
  }, []);
  useEffect(() => {
    reload();
    searchField.current?.focus();
  }, [reload]);

  const shown = filterCommands(commands, search);
  const current = currentCommand(shown, selected);
  const currentId = current?.id ?? null;
  const names = current ? placeholderNames(current.command) : [];
  const values = typed.id === currentId ? typed.values : {};
  const output = currentId !== null ? runs.outputs[currentId] : undefined;
  const running = runs.running !== null;

  // Another command came first (click, keys or search): the output of the one left goes.
  const lastId = useRef<string | null>(currentId);
  useLayoutEffect(() => {
    if (lastId.current === currentId) return;
    const left = lastId.current;
    lastId.current = currentId;
    setRuns((r) => selectionChanged(r, left));
  }, [currentId]);

  const run = async (command: TerminalCommand | null) => {
    if (!command || busy.current) return;
    busy.current = true;
    const id = command.id;
    setRuns((r) => runStarted(r, id));
    let answer: ShellOutput | null = null;
    try {
      answer = (await api.commandRun(id, values)) as unknown as ShellOutput;
      reload();
    } catch (error) {
      failed(error);
    } finally {
      busy.current = false;
      setRuns((r) => runEnded(r, id, answer));
    }
  };

  const move = (by: 1 | -1) => {
    if (shown.length === 0 || !current) return;
    const i = shown.findIndex((c) => c.id === current.id);
    setSelected(shown[Math.min(shown.length - 1, Math.max(0, i + by))].id);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (editing || e.defaultPrevented) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      move(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "Enter" && (e.metaKey || e.ctrlKey)) {
      e.preventDefault();
      void run(current);
    }
  };

  // The keys belong to the whole tab, also after a click on a row has left the focus on the page
  // body, outside the tab's own elements.
  const keys = useRef(onKeyDown);
  keys.current = onKeyDown;
  useEffect(() => {
    const listener = (e: KeyboardEvent) => keys.current(e);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  const draft = async (request: string) => {
    try {
      const d = (await api.aiCommand(request)) as unknown as CommandDraft;
      setEditing({ command: commandFromDraft(d), risky: d.risky === true });
    } catch (error) {
      failed(error);
    }
  };

  const title = current ? tr(current.title) : "";
  return (
    <>
      <div class="view-body term">
        <div class="term-left">
          <div class="term-search">
            <input
              ref={searchField}
              class="input"
              type="search"
              value={search}
              spellcheck={false}
              onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
              placeholder={tr("Search commands…")}
              aria-label={tr("Search commands…")}
            />
            <IconButton label={tr("New command")} onClick={() => setEditing({ command: newCommand() })}>
              <Plus size={15} />
            </IconButton>
          </div>
          <div class="term-list" role="listbox" aria-label={tr("Commands")}>
            {shown.map((c) => (
              <div
                key={c.id}
                role="option"
                aria-selected={c.id === currentId}
                class={`term-row${c.id === currentId ? " is-current" : ""}`}
                onClick={() => setSelected(c.id)}
                onDblClick={() => {
                  setSelected(c.id);
                  void run(c);
                }}
              >
                <div class="term-title">{tr(c.title)}</div>
                <div class="term-line">{c.command}</div>
              </div>
            ))}
            {shown.length === 0 && (
              <div class="term-none">{search.trim() !== "" ? tr("No command matches.") : tr("No commands yet.")}</div>
            )}
          </div>
        </div>
        <div class="term-right">
          <AiPromptBar
            ai={ai}
            onSubmit={draft}
            busyText={tr("Claude is writing…")}
            placeholder={tr("e.g. Find all PDFs bigger than 10 MB in my Downloads")}
          />
          {current ? (
            <div class="term-detail">
              <div class="term-head">
                <h2>{title}</h2>
                <span class="spacer" />
                <Button
                  size="sm"
                  variant="ghost"
                  title={tr("Edit command")}
                  onClick={() => setEditing({ command: JSON.parse(JSON.stringify(current)) as TerminalCommand })}
                >
                  <Pencil size={13} />
                  {tr("Edit")}
                </Button>
                <IconButton
                  label={tr("Delete command")}
                  onClick={async () => {
                    if (!(await confirmDialog(tr("Delete “{name}”?", { name: title })))) return;
                    try {
                      await api.commandDelete(current.id);
                      reload();
                    } catch (error) {
                      failed(error);
                    }
                  }}
                >
                  <Trash2 size={14} />
                </IconButton>
              </div>
              {current.description && <div class="term-desc">{tr(current.description)}</div>}
              <div class="term-meta">
                {tr("Runs in {folder}", { folder: current.cwd || tr("your home folder") })}
                {current.lastRun !== null && <> · {tr("last run {when}", { when: relativeTime(current.lastRun) })}</>}
              </div>
              <pre class="term-preview">{previewLine(current.command, values)}</pre>
              {names.length > 0 && (
                <div class="term-fields">
                  {names.map((name) => (
                    <label key={name} class="term-field">
                      <span>{name}</span>
                      <TextInput
                        class="mono"
                        value={values[name] ?? ""}
                        placeholder={name}
                        onValue={(v) => setTyped({ id: currentId, values: { ...values, [name]: v } })}
                      />
                    </label>
                  ))}
                </div>
              )}
              <div class="term-buttons">
                <Button
                  variant="primary"
                  kbd={`${MOD_KEY}↵`}
                  disabled={running}
                  onClick={() => void run(current)}
                  title={tr("Run here and show the output (timeout 60 s)")}
                >
                  {running ? <Spinner /> : <Play size={13} />}
                  {tr("Run")}
                </Button>
                <Button
                  title={tr("Open the Terminal app and run it there – for interactive or long commands")}
                  onClick={() => void api.commandOpenTerminal(current.id, values).catch(failed)}
                >
                  <SquareTerminal size={13} />
                  {tr("Open in Terminal")}
                </Button>
                <Button
                  title={tr("Paste the command line into the app you were using (not executed)")}
                  onClick={() =>
                    void api.commandPaste(current.id, values).then((o) => handleOutcome(o as PasteOutcome), failed)
                  }
                >
                  <ClipboardPaste size={13} />
                  {tr("Paste")}
                </Button>
                <Button
                  variant="ghost"
                  title={tr("Copy the command line")}
                  onClick={() =>
                    void api
                      .copyText(previewLine(current.command, values))
                      .then(() => notify({ text: tr("Command copied"), tone: "ok" }), failed)
                  }
                >
                  <Copy size={13} />
                  {tr("Copy")}
                </Button>
                {running && (
                  <Button variant="danger" onClick={() => void api.commandCancel().catch(() => {})}>
                    {tr("Stop")}
                  </Button>
                )}
              </div>
              {output && (
                <div class="term-output" aria-label={tr("Output")}>
                  <div class="term-output-head">
                    <span class={`dot ${output.code === 0 ? "is-ok" : "is-bad"}`} />
                    <span>{outputStatus(output)}</span>
                    <span class="report-muted">{output.durationMs} ms</span>
                    <span class="spacer" />
                    <IconButton
                      label={tr("Copy output")}
                      onClick={() => void api.copyText(output.stdout + output.stderr).catch(() => {})}
                    >
                      <Copy size={13} />
                    </IconButton>
                  </div>
                  <pre class="term-output-text">
                    {output.stdout}
                    {output.stderr && <span class="danger">{output.stderr}</span>}
                    {!output.stdout && !output.stderr && <span class="report-muted">{tr("(no output)")}</span>}
                  </pre>
                </div>
              )}
            </div>
          ) : (
            <EmptyState
              icon={SquareTerminal}
              title={tr("Your terminal collection")}
              text={tr("Save commands you need again – with {{placeholders}} for values you fill in each time.")}
            />
          )}
        </div>
      </div>
      <ViewFooter
        hints={[
          ["↑↓", tr("Browse")],
          [`${MOD_KEY}↵`, tr("Run")],
        ]}
      >
        <span>{tr("Commands run with your user rights")}</span>
      </ViewFooter>
      {editing && (
        <CommandEditor
          editing={editing}
          onClose={() => setEditing(null)}
          onSaved={(saved) => {
            setEditing(null);
            notify({ text: tr("Command saved"), tone: "ok" });
            reload();
            setSelected(saved.id);
          }}
        />
      )}
    </>
  );
}

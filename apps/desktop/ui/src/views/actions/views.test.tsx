// The workflows tab, the workflow editor and the terminal tab against a scripted native side.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import type { ComponentChildren } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const h = vi.hoisted(() => {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  return {
    handlers,
    emit(name: string, payload: unknown) {
      for (const f of handlers.get(name) ?? []) f(payload);
    },
    picked: [] as string[],
  };
});

vi.mock("../../bridge", () => ({
  inDesktopShell: true,
  onEvent: (name: string, f: (p: unknown) => void) => {
    if (!h.handlers.has(name)) h.handlers.set(name, new Set());
    h.handlers.get(name)?.add(f);
    return () => h.handlers.get(name)?.delete(f);
  },
  errorText: (e: unknown) => (e instanceof Error ? e.message : String(e)),
  pickFiles: async () => h.picked,
  pickFolder: async () => null,
  confirmDialog: async () => true,
  standardFolders: async () => ({ desktop: "/home/u/Desktop", downloads: null, documents: null, pictures: null }),
}));

vi.mock("../../bridge/api", () => ({
  api: {
    workflows: vi.fn(),
    builtinsHidden: vi.fn(),
    workflowRun: vi.fn(),
    workflowSave: vi.fn(),
    workflowDelete: vi.fn(),
    aiWorkflow: vi.fn(),
    dropletCancel: vi.fn(),
    builtinsRestore: vi.fn(),
    reveal: vi.fn(),
    commands: vi.fn(),
    commandRun: vi.fn(),
    commandCancel: vi.fn(),
    copyText: vi.fn(),
    commandSave: vi.fn(),
  },
}));

vi.mock("../../components/fileDrop", () => ({
  watchFileDrop: (handler: (paths: string[], zone: string | null) => void) => {
    h.handlers.set(
      "test-drop",
      new Set([
        (p) => {
          const { paths, zone } = p as { paths: string[]; zone: string | null };
          handler(paths, zone);
        },
      ]),
    );
    return null;
  },
}));

import { AppContext, type AppContextValue } from "../../app/AppContext";
import { api } from "../../bridge/api";
import { NoticeHost } from "../../components/notices";
import { setLanguage } from "../../texts";
import type { AiStatus } from "./runTypes";
import { TerminalTab } from "./TerminalTab";
import type { TerminalCommand } from "./terminal";
import { WorkflowsTab } from "./WorkflowsTab";
import { newWorkflowTemplate, type Workflow } from "./workflows";

const mocked = api as unknown as Record<string, ReturnType<typeof vi.fn>>;

function context(): AppContextValue {
  return {
    view: "actions",
    go: vi.fn(),
    settings: null,
    saveSettings: vi.fn(),
    stackCount: 0,
    paused: false,
    setPaused: vi.fn(),
    platform: "linux",
    handleOutcome: vi.fn(),
    imageIds: [],
    imagePreset: null,
    intent: {},
    clearIntent: vi.fn(),
    shown: 0,
  };
}

function mount(children: ComponentChildren) {
  return render(
    <AppContext.Provider value={context()}>
      <NoticeHost>{children}</NoticeHost>
    </AppContext.Provider>,
  );
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flow = (id: string, name: string, steps = 2): Workflow => ({
  ...newWorkflowTemplate(),
  id,
  name,
  steps: Array.from({ length: steps }, () => ({ type: "zip", source: "previous", name: "A" })),
});

const CONFIGURED: AiStatus = { configured: true, model: "m" };

beforeEach(() => {
  setLanguage("en");
  for (const f of Object.values(mocked)) f.mockReset();
  mocked.workflows.mockResolvedValue([flow("wf-a", "Alpha"), flow("wf-b", "Beta", 3)]);
  mocked.builtinsHidden.mockResolvedValue([0, 1]);
  mocked.dropletCancel.mockResolvedValue(null);
  h.picked = [];
});
afterEach(() => cleanup());

describe("workflows tab", () => {
  it("runs pending files once, shows progress by steps and clears them on success", async () => {
    mount(<WorkflowsTab ai={CONFIGURED} />);
    await screen.findByText("Alpha");
    act(() => h.emit("test-drop", { paths: ["/p/1.png", "/p/2.png"], zone: "window" }));
    await screen.findByText("2 files ready – pick a workflow");
    const runs = screen.getAllByRole("button", { name: "Run on 2" });
    expect(runs).toHaveLength(2);

    const answer = deferred<unknown>();
    mocked.workflowRun.mockReturnValue(answer.promise);
    fireEvent.click(runs[1]);
    fireEvent.click(runs[1]); // a second click before the first answers
    expect(mocked.workflowRun).toHaveBeenCalledTimes(1);
    expect(mocked.workflowRun).toHaveBeenCalledWith(["/p/1.png", "/p/2.png"], "wf-b", null);
    await screen.findByText("0/3");
    expect((screen.getByRole("button", { name: "Run on 2" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => h.emit("workflow-progress", { done: 1, total: 3, current: "/p/1.png" }));
    await screen.findByText("1/3");

    await act(async () =>
      answer.resolve({
        outputs: [{ path: "/out/a.zip", bytes: 10, source: null }],
        errors: [],
        logs: ["hi"],
        cancelled: false,
      }),
    );
    await screen.findByText("Beta: 1 file created");
    expect(document.querySelector(".pending-bar")).toBeNull();
    expect((screen.getAllByRole("button", { name: "Choose files…" })[0] as HTMLButtonElement).disabled).toBe(false);
  });

  it("keeps pending files when the run fails and shows the native message", async () => {
    mount(<WorkflowsTab ai={CONFIGURED} />);
    await screen.findByText("Alpha");
    act(() => h.emit("test-drop", { paths: ["/p/1.png"], zone: null }));
    mocked.workflowRun.mockRejectedValue(new Error("workflow not found"));
    fireEvent.click((await screen.findAllByRole("button", { name: "Run on 1" }))[0]);
    await screen.findByText("workflow not found");
    expect(screen.getAllByRole("button", { name: "Run on 1" })[0]).toBeTruthy();
  });

  it("a drop on a card runs that workflow", async () => {
    mount(<WorkflowsTab ai={CONFIGURED} />);
    await screen.findByText("Alpha");
    mocked.workflowRun.mockResolvedValue({ outputs: [], errors: [], logs: [], cancelled: true });
    act(() => h.emit("test-drop", { paths: ["/p/x.png"], zone: "wf-wf-a" }));
    await screen.findByText("Cancelled");
    expect(mocked.workflowRun).toHaveBeenCalledWith(["/p/x.png"], "wf-a", null);
    await screen.findByText("Alpha: 0 files created");
  });
});

describe("workflow editor", () => {
  it("test-runs an edited saved workflow as a draft, with its progress on that card", async () => {
    mount(<WorkflowsTab ai={CONFIGURED} />);
    await screen.findByText("Alpha");
    fireEvent.click(screen.getAllByRole("button", { name: "Edit" })[0]);
    await screen.findByRole("dialog", { name: "Edit “Alpha”" });
    fireEvent.click(screen.getAllByRole("button", { name: "Remove step" })[0]);
    h.picked = ["/t/1.png"];
    mocked.workflowRun.mockReturnValue(new Promise(() => {}));
    fireEvent.click(screen.getByRole("button", { name: "Test run…" }));
    await waitFor(() => expect(mocked.workflowRun).toHaveBeenCalledTimes(1));
    const [paths, id, draft] = mocked.workflowRun.mock.calls[0];
    expect([paths, id]).toEqual([["/t/1.png"], null]);
    expect(draft).toMatchObject({ id: "wf-a", steps: [{ type: "zip" }] });
    expect(mocked.workflowSave).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
    const card = screen.getByRole("article", { name: "Alpha" });
    expect(card.textContent).toContain("0/1");
  });

  it("opens a drafted workflow for review and stores nothing until Save; a refused save keeps the editor", async () => {
    mocked.aiWorkflow.mockResolvedValue({ ...flow("", "Drafted"), prompt: "shrink my photos" });
    mount(<WorkflowsTab ai={CONFIGURED} />);
    await screen.findByText("Alpha");
    const field = screen.getByRole("textbox", { name: "Describe with AI" });
    fireEvent.input(field, { target: { value: "shrink my photos" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await screen.findByRole("dialog", { name: "Review AI draft" });
    expect(screen.getByText("“shrink my photos”")).toBeTruthy();
    expect(mocked.workflowSave).not.toHaveBeenCalled();
    expect(screen.queryByRole("article", { name: "Drafted" })).toBeNull();
    await waitFor(() => expect((field as HTMLInputElement).value).toBe(""));

    mocked.workflowSave.mockRejectedValue(new Error("A shell step needs a command."));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("A shell step needs a command.");
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(mocked.workflowSave.mock.calls[0][0]).toMatchObject({ id: "", name: "Drafted", prompt: "shrink my photos" });
  });

  it("edits the step list and shows the shell warning only while a shell step is there", async () => {
    mount(<WorkflowsTab ai={null} />);
    fireEvent.click(await screen.findByRole("button", { name: /New workflow/ }));
    const dialog = await screen.findByRole("dialog", { name: "New workflow" });
    const add = screen.getByRole("combobox", { name: "+ Add step…" });
    fireEvent.change(add, { target: { value: "shell" } });
    expect((add as HTMLSelectElement).value).toBe("");
    expect(screen.getByText(/Shell steps run with your user rights/)).toBeTruthy();
    expect(dialog.querySelectorAll("[data-step]")).toHaveLength(2);
    // The first step's source reads "dropped files"; moved down it reads "previous result".
    fireEvent.click(screen.getAllByRole("button", { name: "Move up" })[1]);
    expect([...dialog.querySelectorAll("[data-step]")].map((e) => e.getAttribute("data-step"))).toEqual([
      "shell",
      "image",
    ]);
    const sources = screen.getAllByRole("combobox", { name: "Source" }) as HTMLSelectElement[];
    expect(sources[0].selectedOptions[0].text).toBe("dropped files");
    fireEvent.click(screen.getAllByRole("button", { name: "Remove step" })[0]);
    expect(screen.queryByText(/Shell steps run with your user rights/)).toBeNull();

    const quality = screen.getByRole("spinbutton", { name: "Quality 1–100" });
    fireEvent.input(quality, { target: { value: "250" } });
    fireEvent.input(screen.getByRole("spinbutton", { name: "Optional target size per file in KB" }), {
      target: { value: "" },
    });
    mocked.workflowSave.mockResolvedValue({});
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Workflow saved");
    expect(mocked.workflowSave.mock.calls[0][0]).toMatchObject({
      steps: [{ type: "image", quality: 100, targetKb: null }],
    });
  });
});

describe("terminal tab", () => {
  const cmd = (id: string, title: string, command: string): TerminalCommand => ({
    id,
    title,
    command,
    description: "",
    cwd: "",
    tags: [],
    createdAt: 0,
    lastRun: null,
  });

  it("asks for placeholders, and shows a late answer under the command that produced it", async () => {
    mocked.commands.mockResolvedValue([
      cmd("c1", "Ping a host", "ping -c 1 {{host}} && echo {{ host }}"),
      cmd("c2", "Date", "date"),
    ]);
    mount(<TerminalTab ai={null} />);
    await screen.findByText("ping -c 1 {{host}} && echo {{ host }}", { selector: "pre" });
    expect(screen.getAllByRole("textbox", { name: "host" })).toHaveLength(1);
    fireEvent.input(screen.getByRole("textbox", { name: "host" }), { target: { value: " example.org " } });
    expect(screen.getByText("ping -c 1 example.org && echo example.org", { selector: "pre" })).toBeTruthy();

    const answer = deferred<unknown>();
    mocked.commandRun.mockReturnValue(answer.promise);
    const run = screen.getByRole("button", { name: /^Run/ });
    fireEvent.click(run);
    fireEvent.click(run);
    expect(mocked.commandRun).toHaveBeenCalledTimes(1);
    expect(mocked.commandRun).toHaveBeenCalledWith("c1", { host: " example.org " });

    fireEvent.click(screen.getByText("Date", { selector: ".term-title" }));
    await act(async () => answer.resolve({ stdout: "PONG\n", stderr: "", code: 3, durationMs: 12, timedOut: false }));
    expect(screen.queryByText("Exit code 3")).toBeNull();
    fireEvent.click(screen.getByText("Ping a host", { selector: ".term-title" }));
    await screen.findByText("Exit code 3");
    expect(screen.getByText(/PONG/)).toBeTruthy();
  });

  it("shows the native refusal and keeps the list usable; arrows move the selection, also from the page body", async () => {
    mocked.commands.mockResolvedValue([cmd("c1", "One", "echo {{x}}"), cmd("c2", "Two", "echo 2")]);
    mocked.commandRun.mockRejectedValue(new Error("Fill in “x” first."));
    const { container } = mount(<TerminalTab ai={null} />);
    await screen.findByText("echo {{x}}", { selector: "pre" });
    fireEvent.keyDown(container.querySelector(".term") as Element, { key: "Enter", ctrlKey: true });
    await screen.findByText("Fill in “x” first.");
    // A click on a row leaves the focus on the body, outside the tab.
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    await screen.findByText("echo 2", { selector: "pre" });
    expect((screen.getByRole("button", { name: /^Run/ }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.keyDown(document.body, { key: "ArrowUp" });
    await screen.findByText("echo {{x}}", { selector: "pre" });
  });
});

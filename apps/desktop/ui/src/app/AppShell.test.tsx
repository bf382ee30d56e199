import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const h = vi.hoisted(() => {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  return {
    handlers,
    emit(name: string, payload: unknown) {
      for (const f of handlers.get(name) ?? []) f(payload);
    },
    dialogs: 0,
    blur: true,
  };
});

vi.mock("../bridge", () => ({
  inDesktopShell: true,
  get shell() {
    return { window: "main", transport: "webkit", imageBase: "", transparent: true, blur: h.blur };
  },
  onEvent: (name: string, f: (p: unknown) => void) => {
    if (!h.handlers.has(name)) h.handlers.set(name, new Set());
    h.handlers.get(name)?.add(f);
    return () => h.handlers.get(name)?.delete(f);
  },
  nativeDialogCount: () => h.dialogs,
  errorText: (e: unknown) => String(e),
}));

const settings = {
  shortcut: "CommandOrControl+Shift+V",
  queueShortcut: "CommandOrControl+Alt+V",
  theme: "dark",
  language: "en",
  historyLimit: 1000,
  retentionDays: 30,
  captureImages: true,
  maxImageMb: 40,
  skipSecrets: true,
  skipConcealed: true,
  excludedApps: [],
  pasteOnEnter: true,
  hideOnBlur: true,
  launchAtLogin: false,
  onboarded: true,
  showInDock: true,
  peekOnCopy: true,
  peekStyle: "glass",
  island: false,
  islandFace: "pixel",
  afterPaste: "list",
  opacity: 82,
  aiModel: "m",
};

vi.mock("../bridge/api", () => ({
  api: {
    settings: vi.fn(),
    monitorStatus: vi.fn(),
    stack: vi.fn(),
    setPaused: vi.fn(),
    saveSettings: vi.fn(),
    hide: vi.fn(),
    requestPastePermission: vi.fn(),
    islandSetPinned: vi.fn(),
  },
}));

import { api } from "../bridge/api";
import { NoticeHost } from "../components/notices";
import { setLanguage } from "../texts";
import { useApp } from "./AppContext";
import { AppShell } from "./AppShell";

const mocked = api as unknown as Record<string, ReturnType<typeof vi.fn>>;

function Probe() {
  const app = useApp();
  return (
    <div data-testid="probe" data-view={app.view} data-paused={String(app.paused)} data-stack={app.stackCount}>
      <button onClick={() => void app.setPaused(!app.paused)}>toggle</button>
    </div>
  );
}

vi.mock("./viewComponents", () => ({
  VIEW_COMPONENTS: new Proxy({}, { get: () => Probe }),
}));

beforeEach(() => {
  h.handlers.clear();
  h.dialogs = 0;
  mocked.settings.mockResolvedValue({ ...settings });
  mocked.monitorStatus.mockResolvedValue({
    paused: false,
    platform: "linux",
    pastePermission: "granted",
    dataDir: "/d",
  });
  mocked.stack.mockResolvedValue({
    items: [{}, {}],
    cursor: 0,
    nextId: null,
    removeAfterPaste: false,
    loopQueue: false,
  });
  mocked.setPaused.mockResolvedValue(null);
  mocked.hide.mockResolvedValue(null);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.clearAllMocks();
  setLanguage("en");
});

async function mount() {
  const r = render(
    <NoticeHost>
      <AppShell />
    </NoticeHost>,
  );
  const probe = () => r.getByTestId("probe");
  await waitFor(() => expect(probe().dataset.stack).toBe("2"));
  await waitFor(() => expect(document.documentElement.dataset.theme).toBe("dark"));
  return { ...r, probe };
}

describe("AppShell", () => {
  it("applies theme and opacity from the settings and follows settings and navigation events", async () => {
    const { probe } = await mount();
    expect(document.documentElement.style.getPropertyValue("--panel-opacity")).toBe("82%");
    act(() => h.emit("settings-changed", { ...settings, theme: "light", opacity: 60 }));
    expect(document.documentElement.dataset.theme).toBe("light");
    expect(document.documentElement.style.getPropertyValue("--panel-opacity")).toBe("60%");
    act(() => h.emit("navigate", "droplets"));
    expect(probe().dataset.view).toBe("droplets");
    act(() => h.emit("navigate", "nowhere"));
    expect(probe().dataset.view).toBe("droplets");
    act(() => h.emit("picker-opened", null));
    expect(probe().dataset.view).toBe("clipboard");
  });

  it("where the desktop behind is not blurred, lets no more of it through than the contrast rule allows", async () => {
    h.blur = false;
    try {
      await mount();
      expect(document.documentElement.style.getPropertyValue("--panel-opacity")).toBe("93%");
      act(() => h.emit("settings-changed", { ...settings, opacity: 96 }));
      expect(document.documentElement.style.getPropertyValue("--panel-opacity")).toBe("96%");
    } finally {
      h.blur = true;
    }
  });

  it("a monitor-changed event without a bool asks monitor_status again", async () => {
    const { probe } = await mount();
    act(() => h.emit("monitor-changed", true));
    expect(probe().dataset.paused).toBe("true");
    mocked.monitorStatus.mockResolvedValue({ paused: false, platform: "linux" });
    act(() => h.emit("monitor-changed", null));
    await waitFor(() => expect(probe().dataset.paused).toBe("false"));
    expect(mocked.monitorStatus).toHaveBeenCalledTimes(2);
  });

  it("a full disk shows its notice until the monitor reports room again", async () => {
    const { queryByRole } = await mount();
    expect(queryByRole("alert")).toBeNull();
    mocked.monitorStatus.mockResolvedValue({ paused: false, storageFull: true, platform: "linux" });
    act(() => h.emit("monitor-changed", null));
    await waitFor(() => expect(queryByRole("alert")?.textContent).toContain("The disk is full"));
    mocked.monitorStatus.mockResolvedValue({ paused: false, storageFull: false, platform: "linux" });
    act(() => h.emit("monitor-changed", null));
    await waitFor(() => expect(queryByRole("alert")).toBeNull());
  });

  it("Ctrl+, opens the settings; Ctrl+Shift+1 does nothing; Escape returns to the clipboard view", async () => {
    const { probe } = await mount();
    fireEvent.keyDown(window, { key: ",", ctrlKey: true });
    expect(probe().dataset.view).toBe("settings");
    fireEvent.keyDown(window, { key: "!", code: "Digit1", ctrlKey: true, shiftKey: true });
    expect(probe().dataset.view).toBe("settings");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(probe().dataset.view).toBe("clipboard");
  });

  it("pausing shows a notice; when the monitor refuses, the page shows the error and what the monitor reports", async () => {
    const { probe, getByText, findByText } = await mount();
    fireEvent.click(getByText("toggle"));
    await findByText("Clipboard history paused");
    expect(mocked.setPaused).toHaveBeenCalledWith(true);
    expect(probe().dataset.paused).toBe("true");

    mocked.setPaused.mockRejectedValueOnce("monitor not running");
    mocked.monitorStatus.mockResolvedValue({ paused: true, platform: "linux" });
    fireEvent.click(getByText("toggle"));
    await findByText("monitor not running");
    await waitFor(() => expect(probe().dataset.paused).toBe("true"));
  });

  it("hides on focus loss after 120 ms, not while a native dialog counts", async () => {
    await mount();
    vi.useFakeTimers();
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    h.dialogs = 1;
    act(() => h.emit("window-focus", { focused: false }));
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(mocked.hide).not.toHaveBeenCalled();
    h.dialogs = 0;
    act(() => h.emit("window-focus", { focused: false }));
    act(() => {
      vi.advanceTimersByTime(119);
    });
    act(() => h.emit("window-focus", { focused: true }));
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(mocked.hide).not.toHaveBeenCalled();
    act(() => h.emit("window-focus", { focused: false }));
    act(() => {
      vi.advanceTimersByTime(120);
    });
    expect(mocked.hide).toHaveBeenCalledOnce();
  });

  it("follows no focus changes while hideOnBlur is off", async () => {
    mocked.settings.mockResolvedValue({ ...settings, hideOnBlur: false });
    await mount();
    expect(h.handlers.get("window-focus")?.size ?? 0).toBe(0);
  });

  it("the welcome finished saves the user as welcomed, then puts the palette away; a failed save keeps it up", async () => {
    mocked.settings.mockResolvedValue({ ...settings, onboarded: false });
    mocked.saveSettings.mockRejectedValueOnce(new Error("disk full"));
    mocked.saveSettings.mockImplementation(async (next: object) => next);
    const view = await mount();
    const start = await waitFor(() => view.getByRole("button", { name: "Get started" }));
    fireEvent.click(start);
    await waitFor(() => expect(mocked.saveSettings).toHaveBeenCalledTimes(1));
    expect(mocked.hide).not.toHaveBeenCalled();
    fireEvent.click(view.getByRole("button", { name: "Get started" }));
    await waitFor(() => expect(mocked.hide).toHaveBeenCalledTimes(1));
    expect(mocked.saveSettings).toHaveBeenLastCalledWith(expect.objectContaining({ onboarded: true }));
    expect(mocked.hide.mock.invocationCallOrder[0]).toBeGreaterThan(mocked.saveSettings.mock.invocationCallOrder[1]);
  });

  it("switches the page language from the settings", async () => {
    mocked.settings.mockResolvedValue({ ...settings, language: "de" });
    await mount();
    expect(document.documentElement.lang).toBe("de");
  });
});

// The main window's root: loads settings, pause state and stack count, follows their events,
// routes between views, applies theme, language and opacity, and owns the global keys.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText, inDesktopShell, nativeDialogCount, onEvent, shell } from "../bridge";
import { api } from "../bridge/api";
import type { MonitorStatus, PasteOutcome, Settings } from "../bridge/types";
import { notify } from "../components/notices";
import { onBeforeShow } from "../lib/seen";
import { panelOpacity } from "../style/panelOpacity";
import { followLanguageSetting, tr } from "../texts";
import { AppContext, type AppContextValue, type GoOptions } from "./AppContext";
import { globalKeyAction } from "./globalKeys";
import { handleFocusChange } from "./hideOnBlur";
import { islandPinned } from "./islandPinned";
import { goRoute, type Route } from "./navigation";
import { Onboarding } from "./Onboarding";
import { opensVisibly } from "./opening";
import { outcomeNotice } from "./outcome";
import { VIEW_COMPONENTS } from "./viewComponents";
import { isViewId, type ViewId } from "./views";

// The palette is hidden and shown again rather than reloaded: play the panel's opening again,
// where it can be seen (see `opensVisibly`).
function replayPanelAnimation(el: HTMLElement | null): void {
  if (!el || typeof el.animate !== "function") return;
  if (!opensVisibly(shell, document.documentElement.classList.contains("island"))) return;
  if (window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) return;
  el.animate(
    [
      { opacity: 0, transform: "scale(.985)" },
      { opacity: 1, transform: "none" },
    ],
    { duration: 140, easing: "cubic-bezier(.2, .9, .3, 1)" },
  );
}

export function AppShell({ initialView = "clipboard" }: { initialView?: ViewId }) {
  const [route, setRoute] = useState<Route>({ view: initialView, imageIds: [], imagePreset: null, intent: {} });
  const [settings, setSettings] = useState<Settings | null>(null);
  const [stackCount, setStackCount] = useState(0);
  const [paused, setPausedState] = useState(false);
  const [storageFull, setStorageFull] = useState(false);
  const [platform, setPlatform] = useState("linux");
  const [shown, setShown] = useState(0);
  const panel = useRef<HTMLDivElement>(null);

  const go = useCallback((view: ViewId, options?: GoOptions) => {
    setRoute((previous) => goRoute(previous, view, options));
  }, []);
  const clearIntent = useCallback(() => setRoute((r) => ({ ...r, intent: {} })), []);

  const applyStatus = useCallback((status: MonitorStatus) => {
    setPausedState(status.paused === true);
    setStorageFull(status.storageFull === true);
    if (typeof status.platform === "string") setPlatform(status.platform);
  }, []);

  const reloadStack = useCallback(() => {
    api.stack().then(
      (s) => setStackCount(s.items.length),
      () => {},
    );
  }, []);

  // Start-up loads; their failures leave the defaults. Subscribed as soon as the shell is built,
  // before anything else runs: in the island it is built on "island-open-app", and the
  // "navigate" sent right after it must find it listening.
  useLayoutEffect(() => {
    // Before the window is first shown: its first frame then holds what the settings decide (the
    // welcome, the theme).
    const settingsRead = api.settings().then(setSettings, () => {});
    const offSettingsRead = onBeforeShow(() => settingsRead);
    api.monitorStatus().then(applyStatus, () => {});
    reloadStack();
    const offs = [
      onEvent("stack-changed", reloadStack),
      onEvent("monitor-changed", (payload) => {
        if (typeof payload === "boolean") setPausedState(payload);
        else api.monitorStatus().then(applyStatus, () => {});
      }),
      onEvent("palette-shown", () => {
        setShown((n) => n + 1);
        replayPanelAnimation(panel.current);
      }),
      onEvent("navigate", (payload) => {
        if (isViewId(payload)) go(payload);
      }),
      onEvent("picker-opened", () => go("clipboard")),
      onEvent("settings-changed", (payload) => {
        if (payload && typeof payload === "object") setSettings(payload as Settings);
      }),
    ];
    return () => {
      offSettingsRead();
      offs.forEach((off) => off());
    };
  }, [applyStatus, reloadStack, go]);

  // Theme, language and panel opacity follow the settings record.
  useEffect(() => {
    const root = document.documentElement;
    root.dataset.theme = settings?.theme ?? "system";
    if (!settings) return;
    if (inDesktopShell)
      root.style.setProperty("--panel-opacity", `${panelOpacity(settings.opacity, shell?.blur === true)}%`);
    followLanguageSetting(settings.language);
  }, [settings]);

  // Hide on focus loss, while the setting is on.
  const hideOnBlur = inDesktopShell && settings?.hideOnBlur === true;
  useEffect(() => {
    if (!hideOnBlur) return;
    let cancel = () => {};
    const off = onEvent("window-focus", (payload) => {
      cancel();
      const focused = !!payload && (payload as { focused?: unknown }).focused === true;
      cancel = handleFocusChange(focused, {
        nativeDialogCount,
        islandPinned,
        documentHasFocus: () => document.hasFocus(),
        hide: () => void api.hide().catch(() => {}),
      });
    });
    return () => {
      off();
      cancel();
    };
  }, [hideOnBlur]);

  const view = route.view;
  const viewRef = useRef(view);
  viewRef.current = view;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const dialogOpen = document.querySelector('[role="dialog"]') !== null;
      const action = globalKeyAction(e, viewRef.current, dialogOpen);
      if (!action) return;
      if (action.prevent) e.preventDefault();
      go(action.go);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [go]);

  const setPaused = useCallback(
    async (p: boolean) => {
      setPausedState(p);
      try {
        await api.setPaused(p);
        notify({ text: p ? tr("Clipboard history paused") : tr("Recording again"), tone: "info" });
      } catch (error) {
        // Show what the monitor really does rather than the state the user asked for.
        notify({ text: errorText(error), tone: "error" });
        try {
          applyStatus(await api.monitorStatus());
        } catch {
          setPausedState(!p);
        }
      }
    },
    [applyStatus],
  );

  const saveSettings = useCallback(async (next: Settings) => {
    const stored = await api.saveSettings(next);
    setSettings(stored);
    return stored;
  }, []);

  const handleOutcome = useCallback((outcome: PasteOutcome) => {
    const notice = outcomeNotice(outcome, () => {
      api.requestPastePermission().catch((e) => notify({ text: errorText(e), tone: "error" }));
    });
    if (notice) notify(notice);
  }, []);

  const context: AppContextValue = useMemo(
    () => ({
      view,
      go,
      settings,
      saveSettings,
      stackCount,
      paused,
      setPaused,
      platform,
      handleOutcome,
      imageIds: route.imageIds,
      imagePreset: route.imagePreset,
      intent: route.intent,
      clearIntent,
      shown,
    }),
    [
      view,
      go,
      settings,
      saveSettings,
      stackCount,
      paused,
      setPaused,
      platform,
      handleOutcome,
      route,
      clearIntent,
      shown,
    ],
  );

  // Finished, the welcome puts the palette away: it has just told the user to press the shortcut
  // anywhere, and that first press would otherwise fold up the palette still holding the keyboard.
  const finishWelcome = async (current: Settings) => {
    await saveSettings({ ...current, onboarded: true });
    await api.hide();
  };

  const View = VIEW_COMPONENTS[view];
  return (
    <AppContext.Provider value={context}>
      <div class="panel" ref={panel}>
        {storageFull && (
          <div class="storage-full" role="alert">
            {tr("The disk is full: new copies are not being saved until space is freed.")}
          </div>
        )}
        <View />
      </div>
      {settings && !settings.onboarded && <Onboarding onDone={() => finishWelcome(settings)} />}
    </AppContext.Provider>
  );
}

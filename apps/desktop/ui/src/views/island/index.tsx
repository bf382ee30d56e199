// The island window's page: a small face at the top of the screen that shows copies, lists the
// latest entries on hover and holds the full application when opened.
import { ExternalLink, X } from "lucide-preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText, inDesktopShell, nativeDialogCount, onEvent } from "../../bridge";
import { api } from "../../bridge/api";
import type { Item, PasteOutcome, Settings } from "../../bridge/types";
import { islandPinned } from "../../app/islandPinned";
import { pageHidden } from "../../lib/seen";
import { MainApp } from "../../app/MainApp";
import { VIEWS } from "../../app/views";
import { TooltipLayer } from "../../components/TooltipLayer";
import { followLanguageSetting, tr, trMessage } from "../../texts";
import { suggestedActions } from "../clipboard/suggestedActions";
import { pageTools } from "../clipboard/tools";
import { ClassicFace, PixelFace } from "./Faces";
import { islandFocusChange } from "./focusLoss";
import { IslandCard, type Note } from "./IslandCard";
import { itemLabel } from "./label";
import { drawnSize, IslandMachine, type IslandSnapshot, type IslandState } from "./machine";
import "./island.css";

/** What outlives a rebuild of the island's page (a language change): the state it was in, so
 * that an island holding the full interface stays open. */
export interface IslandCarry {
  state: IslandState;
}

export default function IslandPage({ carry }: { carry?: IslandCarry }) {
  const [recent, setRecent] = useState<Item[]>([]);
  const [note, setNote] = useState<Note | null>(null);
  const [permission, setPermission] = useState<string | null>(null);
  const [face, setFace] = useState<"pixel" | "classic">("pixel");
  const hideOnBlur = useRef(false);

  const loadRecent = () =>
    api.list({ limit: 5 }).then(
      (items) => setRecent(items.slice(0, 5)),
      () => {},
    );
  const loadPermission = () =>
    api.monitorStatus().then(
      (s) => setPermission(s.pastePermission),
      () => {},
    );

  const machine = useMemo(
    () =>
      new IslandMachine(
        {
          setSize: (w, h) => void api.islandSetSize(w, h).catch(() => {}),
          toggleMain: () => void api.islandToggleMain().catch(() => {}),
          collapsed: () => void api.islandCollapsed().catch(() => {}),
          getItem: (id) => api.get(id),
          reload: ({ permission: alsoPermission, clearNote }) => {
            if (clearNote) setNote(null);
            void loadRecent();
            if (alsoPermission) void loadPermission();
          },
        },
        carry?.state,
      ),
    [],
  );
  const [snap, setSnap] = useState<IslandSnapshot>(machine.snapshot);

  useEffect(() => {
    const root = document.documentElement;
    root.classList.add("island");
    const apply = (s: Settings) => {
      hideOnBlur.current = s.hideOnBlur === true;
      setFace(s.islandFace === "classic" ? "classic" : "pixel");
      root.dataset.theme = s.theme;
      followLanguageSetting(s.language);
    };
    // Kept up to date: a rebuilt page is made before this one goes.
    const offMachine = machine.subscribe((s) => {
      setSnap(s);
      if (carry) carry.state = s.state;
    });
    machine.start();
    api.settings().then(apply, () => {});
    void loadRecent();
    void loadPermission();
    if (inDesktopShell) api.islandSetPinned(islandPinned()).catch(() => {});

    let cancelFocusCheck = () => {};
    const offs = [
      onEvent("settings-changed", (p) => {
        if (p && typeof p === "object") apply(p as Settings);
      }),
      // The recent items show only while the island is open, and opening it reloads them.
      onEvent("history-changed", () => {
        if (machine.snapshot.state === "open") void loadRecent();
      }),
      onEvent("island-open-app", () => machine.openApp()),
      onEvent("island-collapse", () => machine.collapse()),
      onEvent("island-hover", (p) => machine.hover(p === true)),
      // A hidden island (the island setting off) has no copy to show.
      onEvent("island-copied", (p) => {
        if (typeof p === "number" && !pageHidden()) void machine.copied(p);
      }),
      onEvent("window-focus", (p) => {
        cancelFocusCheck();
        cancelFocusCheck = islandFocusChange(!!p && (p as { focused?: unknown }).focused === true, {
          hideOnBlur: () => hideOnBlur.current,
          pinned: islandPinned,
          inApp: () => machine.snapshot.state === "app",
          nativeDialogCount,
          documentHasFocus: () => document.hasFocus(),
          leaveApp: () => machine.focusLost(),
        });
      }),
    ];
    // The island stays where it is: no part of it, nor of the application inside, moves the window.
    const stopDrag = (e: MouseEvent) => {
      if ((e.target as Element | null)?.closest?.("[data-drag-region]")) e.stopImmediatePropagation();
    };
    window.addEventListener("mousedown", stopDrag, true);
    return () => {
      offs.forEach((off) => off());
      offMachine();
      cancelFocusCheck();
      window.removeEventListener("mousedown", stopDrag, true);
      machine.dispose();
    };
  }, [machine]);

  const handleOutcome = (outcome: PasteOutcome) => {
    if (outcome.needsPermission) {
      setPermission("needsAccessibility");
      setNote({ text: tr("Copied – paste it yourself with Ctrl+V."), tone: "info" });
    } else if (!outcome.pasted && outcome.message) {
      setNote({ text: trMessage(outcome.message), tone: outcome.copied ? "info" : "error" });
    } else if (outcome.pasted) {
      machine.pasted();
    } else {
      setNote({ text: tr("Copied"), tone: "ok" });
    }
  };
  const tools = { ...pageTools(handleOutcome), notify: (n: Note) => setNote({ text: n.text, tone: n.tone }) };

  const { state, mood } = snap;
  const shown = mood === "calm" && state === "open" ? "curious" : mood;
  const size = drawnSize(state, snap.cardHeight, window.screen.width, window.screen.height);
  const open = state === "open" || state === "app";
  const FaceView = face === "classic" ? ClassicFace : PixelFace;

  return (
    <div
      class={`island-shell${open ? " is-open" : ""}`}
      style={{ width: `${size[0]}px`, height: `${size[1]}px` }}
      data-state={state}
    >
      <div class="island-header" data-tip-beside>
        <div class="island-left">
          {state === "copied" && snap.lastCopied && <span class="island-copied">{tr("Copied")}</span>}
          {open && <span class="island-brand">VORLIX</span>}
        </div>
        <button
          type="button"
          class="island-face"
          aria-label={tr("Open VORLIX")}
          title={state === "app" ? tr("Close · Esc") : tr("Open VORLIX")}
          onClick={() => machine.face()}
        >
          <FaceView mood={shown} stir={snap} />
        </button>
        <div class="island-right">
          {state === "copied" && snap.lastCopied && (
            <span class="island-copied-label">{itemLabel(snap.lastCopied)}</span>
          )}
          {state === "app" && (
            <button
              type="button"
              class="island-icon"
              title={tr("Close · Esc")}
              aria-label={tr("Close · Esc")}
              onClick={() => machine.collapse()}
            >
              <X size={14} />
            </button>
          )}
          {state === "open" && (
            <button
              type="button"
              class="island-icon"
              title={tr("Open VORLIX (all entries and actions)")}
              aria-label={tr("Open VORLIX (all entries and actions)")}
              onClick={() => machine.openMain()}
            >
              <ExternalLink size={14} />
            </button>
          )}
        </div>
      </div>
      {state === "open" && (
        <>
          <nav class="island-nav">
            {VIEWS.map((v) => (
              <button
                key={v.id}
                type="button"
                class="island-icon"
                title={tr(v.label)}
                aria-label={tr(v.label)}
                onClick={() => machine.openMain(v.id)}
              >
                <v.icon size={15} />
              </button>
            ))}
          </nav>
          <IslandCard
            recent={recent}
            expanded={snap.expanded}
            note={note}
            needsPermission={permission === "needsAccessibility"}
            actionsFor={(item) => suggestedActions(item, tools)}
            onPaste={(item) => {
              api.paste(item.id).then(handleOutcome, (e) => setNote({ text: errorText(e), tone: "error" }));
            }}
            onCopy={async (item) => {
              try {
                await api.copy(item.id);
                setNote({ text: tr("Copied"), tone: "ok" });
              } catch (e) {
                setNote({ text: errorText(e), tone: "error" });
              }
            }}
            onToggle={(id) => machine.toggleExpanded(id)}
            onDelete={(id) => {
              api.remove([id]).then(
                () => {
                  machine.closeExpanded(id);
                  void loadRecent();
                },
                (e) => setNote({ text: errorText(e), tone: "error" }),
              );
            }}
            onAllow={() => {
              api
                .requestPastePermission()
                .catch(() => {})
                .finally(() => setTimeout(() => void loadPermission(), 1500));
            }}
            onHeight={(h) => machine.measured(h)}
          />
        </>
      )}
      {state === "app" && (
        <div class="island-card island-app">
          <MainApp view={snap.startView ?? undefined} />
        </div>
      )}
      {state !== "app" && <TooltipLayer />}
    </div>
  );
}

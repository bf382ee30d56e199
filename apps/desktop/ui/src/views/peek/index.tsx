// The peek window's page: the copy notice (glass or card) after a capture, and the list of the
// latest entries next to text just pasted.
import { Check, ExternalLink, X } from "lucide-preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText, fileUrl, onEvent, shell } from "../../bridge";
import { onEventWhenSeen } from "../../lib/seen";
import { api } from "../../bridge/api";
import type { Item, PasteOutcome, Settings } from "../../bridge/types";
import { FileName } from "../../components/FileName";
import { ItemThumb } from "../../components/ItemThumb";
import { KindIcon } from "../../components/KindIcon";
import { TooltipLayer } from "../../components/TooltipLayer";
import { baseName, dirName, formatBytes, kindLabel, relativeTime } from "../../lib/format";
import { useBusy } from "../../lib/useBusy";
import { panelOpacity } from "../../style/panelOpacity";
import { followLanguageSetting, tr, trMessage } from "../../texts";
import { ActionIcon } from "../clipboard/ActionIcon";
import { suggestedActions } from "../clipboard/suggestedActions";
import { pageTools } from "../clipboard/tools";
import type { Note } from "../island/IslandCard";
import { itemLabel, pasteTip } from "../island/label";
import { closeDelay, CloseTimer, LEFT_MS, type PeekMode, type PeekStyle } from "./closeTimer";
import { type CopiedFace, latestOnly, loadCopied } from "./copied";
import "./peek.css";

const PERMISSION_NOTE = "Copied. This desktop does not let VORLIX press keys – press Ctrl+V to paste.";

export default function PeekPage() {
  const [mode, setMode] = useState<PeekMode>("copy");
  const [style, setStyle] = useState<PeekStyle>("glass");
  const [item, setItem] = useState<Item | null>(null);
  const [recent, setRecent] = useState<Item[]>([]);
  const [note, setNote] = useState<Note | null>(null);
  const { busy, setBusy, run } = useBusy();
  const live = useRef({ mode, style, inside: false });
  live.current.mode = mode;
  live.current.style = style;

  const close = () => {
    timer.stop();
    api.peekHide().catch(() => {});
  };
  const timer = useMemo(
    () =>
      new CloseTimer(
        () => live.current.inside,
        () => api.peekHide().catch(() => {}),
        () => closeDelay(live.current.mode, live.current.style),
      ),
    [],
  );

  useEffect(() => {
    const root = document.documentElement;
    const apply = (s: Settings) => {
      root.dataset.theme = s.theme;
      root.style.setProperty("--panel-opacity", `${panelOpacity(s.opacity, shell?.blur === true)}%`);
      setStyle(s.peekStyle === "card" ? "card" : "glass");
      followLanguageSetting(s.language);
    };
    // One render per copy: the item and the earlier ones arrive together.
    const showCopied = latestOnly<CopiedFace>((face) => {
      setItem(face.item);
      setRecent(face.recent);
      timer.arm();
    });
    const showItem = (id: number) => {
      live.current.mode = "copy";
      setMode("copy");
      setNote(null);
      showCopied(loadCopied(id, api));
    };
    const showList = () => {
      api.list({ limit: 5 }).then(
        (items) => {
          setRecent(items.slice(0, 5));
          timer.arm();
        },
        () => {},
      );
    };
    api.settings().then(apply, () => {});
    const offs = [
      onEvent("peek-item", (p) => {
        if (typeof p === "number") showItem(p);
      }),
      onEvent("peek-pasted", () => {
        live.current.mode = "paste";
        setMode("paste");
        setNote(null);
        showList();
      }),
      onEventWhenSeen("history-changed", () => {
        if (live.current.mode === "paste") showList();
      }),
      onEvent("settings-changed", (p) => {
        if (p && typeof p === "object") apply(p as Settings);
      }),
    ];
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      offs.forEach((off) => off());
      window.removeEventListener("keydown", onKey);
      timer.stop();
    };
  }, [timer]);

  const glass = style === "glass" && mode === "copy";
  useEffect(() => {
    document.documentElement.classList.toggle("glass", glass);
  }, [glass]);

  const noteFor = (outcome: PasteOutcome): Note | null => {
    if (outcome.needsPermission) return { text: tr(PERMISSION_NOTE), tone: "info" };
    if (!outcome.pasted && outcome.message)
      return { text: trMessage(outcome.message), tone: outcome.copied ? "info" : "error" };
    return null;
  };
  const copyOutcome = (outcome: PasteOutcome) => {
    const n = noteFor(outcome);
    if (n) setNote(n);
    else if (outcome.pasted) close();
  };
  const pasteItem = (id: number) => {
    api.paste(id).then(copyOutcome, (e) => setNote({ text: errorText(e), tone: "error" }));
  };
  const replace = async (id: number) => {
    setBusy(true);
    let outcome: PasteOutcome;
    try {
      outcome = await api.pasteReplace(id);
    } catch (e) {
      outcome = { copied: false, pasted: false, needsPermission: false, message: errorText(e) };
    }
    setBusy(false);
    timer.arm();
    const n = noteFor(outcome);
    if (n) setNote(n);
  };

  const track = {
    onMouseEnter: () => {
      live.current.inside = true;
    },
    onMouseLeave: () => {
      live.current.inside = false;
      timer.arm(LEFT_MS);
    },
  };

  if (mode === "paste") {
    return (
      <div class="panel peek-list" {...track}>
        <div class="peek-list-head" data-drag-region>
          <span>{tr("Pasted – or pick another")}</span>
          <button type="button" class="icon-btn" title={tr("Close")} aria-label={tr("Close")} onClick={close}>
            <X size={13} />
          </button>
        </div>
        {recent.map((r, i) => {
          const label = itemLabel(r) || "—";
          return (
            <button
              key={r.id}
              type="button"
              class={`peek-list-row${i === 0 ? " is-current" : ""}`}
              disabled={i === 0 || busy}
              title={i === 0 ? tr("This was just pasted") : tr("Paste this instead")}
              onClick={() => void replace(r.id)}
            >
              <ItemThumb item={r} size={22} />
              <span class={`peek-label${r.kind === "code" ? " mono" : ""}`}>{label}</span>
              {i === 0 ? (
                <Check size={14} class="accent" />
              ) : (
                <span class="peek-time muted">{relativeTime(r.usedAt)}</span>
              )}
            </button>
          );
        })}
        {note && <div class={`peek-note tone-${note.tone}`}>{note.text}</div>}
        <TooltipLayer />
      </div>
    );
  }

  // Nothing shows until the copied item has arrived.
  if (!item) return <div class="peek-waiting" />;
  const tools = { ...pageTools(copyOutcome), notify: (n: Note) => setNote({ text: n.text, tone: n.tone }) };
  const actions = suggestedActions(item, tools)
    .filter((a) => a.id !== "paste")
    .slice(0, glass ? 4 : 3);
  const source = note ? null : item.sourceApp ? tr("from {app}", { app: item.sourceApp }) : tr("Clipboard");

  return (
    <div class={`panel peek-copy ${glass ? "is-glass" : "is-card"}`} {...track}>
      <div class="peek-head" data-drag-region>
        {!glass && <ItemThumb item={item} size={44} />}
        <div class="peek-head-text">
          <div class="peek-kicker">
            {glass && <KindIcon kind={item.kind} size={12} />}
            {tr("Copied")} · {kindLabel(item.kind)}
          </div>
          {!glass && <div class={`peek-title${item.kind === "code" ? " mono" : ""}`}>{cardTitle(item)}</div>}
          <div class={`peek-sub${note ? ` tone-${note.tone}` : " muted"}`}>{note ? note.text : source}</div>
        </div>
        <button
          type="button"
          class="icon-btn"
          title={tr("Open VORLIX (all entries and actions)")}
          aria-label={tr("Open VORLIX (all entries and actions)")}
          onClick={() => api.peekOpenMain().catch(() => {})}
        >
          <ExternalLink size={14} />
        </button>
        <button type="button" class="icon-btn" title={tr("Close · Esc")} aria-label={tr("Close · Esc")} onClick={close}>
          <X size={14} />
        </button>
      </div>
      {glass && (
        <button
          type="button"
          class={`peek-preview kind-${item.kind}`}
          title={tr("Paste into the app you were using")}
          onClick={() => pasteItem(item.id)}
        >
          <GlassPreview item={item} />
          <span class="peek-badge">{tr("Paste")}</span>
        </button>
      )}
      {actions.length > 0 && (
        <div class="peek-actions">
          {actions.map((a) => (
            <button
              key={a.id}
              type="button"
              class="btn btn-sm"
              disabled={busy}
              title={tr(a.tip, a.tipValues)}
              onClick={() => void run(a.run)}
            >
              <ActionIcon name={a.icon} size={13} />
              {tr(a.label)}
            </button>
          ))}
        </div>
      )}
      {glass && recent.length > 0 && (
        <div class="peek-before">
          <div class="peek-before-head">{tr("Before that")}</div>
          <div class="peek-before-grid">
            {recent.map((r) => (
              <button
                key={r.id}
                type="button"
                class="peek-before-item"
                title={tr("Paste: {text}", { text: pasteTip(r.title ?? r.preview) })}
                onClick={() => pasteItem(r.id)}
              >
                <ItemThumb item={r} size={24} />
                <span class="peek-label">{itemLabel(r)}</span>
                <span class="peek-time muted">{relativeTime(r.usedAt)}</span>
              </button>
            ))}
          </div>
        </div>
      )}
      <TooltipLayer />
    </div>
  );
}

function cardTitle(item: Item): string {
  if (item.title) return item.title;
  if (item.kind === "image" && item.image) {
    return `${item.image.width} × ${item.image.height} · ${formatBytes(item.image.bytes)}`;
  }
  return item.preview || "—";
}

function GlassPreview({ item }: { item: Item }) {
  const text = item.text ?? item.preview;
  switch (item.kind) {
    case "image":
      return item.image ? <img class="peek-image" src={fileUrl(item.image.path)} alt="" /> : null;
    case "color":
      return (
        <span class="peek-colour" style={{ background: text.trim() }}>
          <span class="mono peek-colour-label">{text}</span>
        </span>
      );
    case "files":
      return (
        <span class="peek-files">
          {item.files.slice(0, 6).map((f) => (
            <span key={f} class="peek-file">
              <b>
                <FileName name={baseName(f)} />
              </b>{" "}
              <span class="muted">
                <FileName name={dirName(f)} />
              </span>
            </span>
          ))}
          {item.files.length > 6 && <span class="muted">+ {item.files.length - 6}</span>}
        </span>
      );
    case "url":
      return <span class="peek-url">{text}</span>;
    default:
      return <pre class={`peek-text${item.kind === "code" || item.kind === "table" ? " mono" : ""}`}>{text}</pre>;
  }
}

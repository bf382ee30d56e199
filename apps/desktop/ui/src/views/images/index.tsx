// The image studio: pick images from the history, choose a preset or own options, and write
// new files, a PDF or a ZIP, or copy one processed image.
import { useCallback, useEffect, useState } from "preact/hooks";
import { Check, ImagePlus, Images, Loader2 } from "lucide-preact";
import { useApp } from "../../app/AppContext";
import { errorText, fileUrl, pickFolder, pickSavePath } from "../../bridge";
import { api } from "../../bridge/api";
import type { Item } from "../../bridge/types";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { hideBroken } from "../../components/ItemThumb";
import { notify } from "../../components/notices";
import { NumberField } from "../../components/NumberField";
import { Segmented } from "../../components/Segmented";
import { Select } from "../../components/Select";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { watchFileDrop } from "../../components/fileDrop";
import { formatBytes, formatSavings } from "../../lib/format";
import { onEventWhenSeen } from "../../lib/seen";
import { tr, trMessage, trPlural } from "../../texts";
import { OutputFolderPicker } from "../actions/OutputFolderPicker";
import type { ImageOptions } from "../clipboard/actionTypes";
import { ResultPanel, type BatchResult } from "./ResultPanel";
import {
  CUSTOM,
  STUDIO_DEFAULTS,
  applyHandover,
  notImageText,
  optionalNumber,
  pickInFront,
  readOutDir,
  togglePicked,
  writeOutDir,
  type Preset,
} from "./studio";
import "./images.css";

const GRID_LIMIT = 200;
type Busy = null | "process" | "clip" | "pdf" | "zip";

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

const failed = (error: unknown) => notify({ text: errorText(error), tone: "error" });
const readStudioSide = (typed: string) => optionalNumber(typed, 16);
const readStudioTargetKb = (typed: string) => optionalNumber(typed, 1);

export default function ImagesView() {
  const app = useApp();
  const [images, setImages] = useState<Item[]>([]);
  const [picked, setPicked] = useState<number[]>(app.imageIds);
  const [presets, setPresets] = useState<Preset[] | null>(null);
  const [presetId, setPresetId] = useState("web");
  const [options, setOptions] = useState<ImageOptions>(STUDIO_DEFAULTS);
  const [outDir, setOutDirState] = useState(() => readOutDir(storage()));
  const [busy, setBusy] = useState<Busy>(null);
  const [result, setResult] = useState<BatchResult | null>(null);
  const [importing, setImporting] = useState(false);

  const load = useCallback(() => {
    api.list({ kind: "image", limit: GRID_LIMIT }).then(setImages, () => {});
  }, []);
  useEffect(() => {
    load();
    api.presets().then(
      (p) => setPresets(p as unknown as Preset[]),
      () => setPresets([]),
    );
    return onEventWhenSeen("history-changed", load);
  }, [load]);
  useEffect(() => {
    setPicked(app.imageIds);
    setResult(null);
  }, [app.imageIds]);
  useEffect(() => {
    if (presets === null) return;
    const next = applyHandover(app.imagePreset, presets, options);
    if (next) {
      setPresetId(next.presetId);
      setOptions(next.options);
    }
    // options are only read here: a change of them must not apply the hand-over again
  }, [presets, app.imagePreset]);

  const setOutDir = (dir: string) => {
    setOutDirState(dir);
    writeOutDir(storage(), dir);
  };
  const change = (patch: Partial<ImageOptions>) => {
    setOptions((o) => ({ ...o, ...patch }));
    setPresetId(CUSTOM);
  };

  const dropZone = watchFileDrop((paths: string[]) => {
    if (paths.length === 0) return;
    setImporting(true);
    (api.imagesImport(paths) as unknown as Promise<{ ids: number[]; skipped: string[] }>)
      .then(({ ids, skipped }) => {
        if (ids.length > 0) {
          setPicked((p) => pickInFront(p, ids));
          setResult(null);
        }
        const names = notImageText(skipped);
        if (names) notify({ text: tr("Not an image: {names}", { names }), tone: "info" });
        else if (ids.length > 0)
          notify({ text: trPlural(ids.length, "{n} image added", "{n} images added"), tone: "ok" });
      }, failed)
      .finally(() => setImporting(false));
  });

  const outputFolder = async (): Promise<string | null> => {
    if (outDir) return outDir;
    const dir = await pickFolder(tr("Where should processed images go?"));
    if (dir) setOutDir(dir);
    return dir;
  };
  const process = async () => {
    const dir = await outputFolder();
    if (!dir) return;
    setBusy("process");
    setResult(null);
    try {
      const answer = (await api.imagesProcess(
        picked,
        options as unknown as Record<string, unknown>,
        dir,
        "",
      )) as unknown as BatchResult;
      setResult(answer);
      if (answer.errors.length > 0) {
        notify({ text: trPlural(answer.errors.length, "{n} image failed", "{n} images failed"), tone: "error" });
      }
    } catch (error) {
      failed(error);
    } finally {
      setBusy(null);
    }
  };
  const toClipboard = async () => {
    setBusy("clip");
    try {
      const r = (await api.imageToClipboard(picked[0], options as unknown as Record<string, unknown>)) as unknown as {
        width: number;
        height: number;
        beforeBytes: number;
        afterBytes: number;
      };
      notify({
        text: `${tr("Copied")} · ${r.width}×${r.height} · ${formatBytes(r.afterBytes)} (${formatSavings(r.beforeBytes, r.afterBytes)})`,
        tone: "ok",
      });
    } catch (error) {
      failed(error);
    } finally {
      setBusy(null);
    }
  };
  const combine = async (kind: "pdf" | "zip") => {
    const out = await pickSavePath(tr(kind === "pdf" ? "Save PDF" : "Save ZIP"), `${tr("Images")}.${kind}`, kind);
    if (!out) return;
    setBusy(kind);
    try {
      const size = (await (kind === "pdf"
        ? api.imagesPdf(picked, out)
        : api.imagesZip(picked, out))) as unknown as number;
      notify({
        text: tr("{kind} saved · {size}", { kind: kind.toUpperCase(), size: formatBytes(size) }),
        tone: "ok",
        action: { label: tr("Show"), run: () => void api.reveal(out).catch(() => {}) },
      });
    } catch (error) {
      failed(error);
    } finally {
      setBusy(null);
    }
  };

  const shownIds = new Set(images.map((i) => i.id));
  const elsewhere = picked.filter((id) => !shownIds.has(id)).length;
  const presetList: Preset[] = [
    ...(presets ?? []),
    { id: CUSTOM, name: "Custom", description: "Your own settings", options },
  ];
  const n = picked.length;

  return (
    <div class="images-view">
      <ViewHeader>
        <ViewTitle
          icon={Images}
          title={tr("Image Studio")}
          sub={tr("Resize, compress and convert – originals stay untouched")}
        />
      </ViewHeader>
      <div class="studio-body">
        <section class="studio-left">
          <div class="studio-bar">
            <span>{tr("{n} selected", { n })}</span>
            <Button size="sm" variant="ghost" onClick={() => setPicked(images.map((i) => i.id))}>
              {tr("Select all")}
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setPicked([])}>
              {tr("None")}
            </Button>
            {elsewhere > 0 && <span class="studio-elsewhere">{tr("+ {n} from copied files", { n: elsewhere })}</span>}
          </div>
          <div class="studio-grid-wrap">
            {images.length === 0 && picked.length === 0 ? (
              <EmptyState
                icon={ImagePlus}
                title={tr("No images yet")}
                text={tr("Drag images here from the file manager, copy images or take screenshots – they appear here.")}
              />
            ) : (
              <div class="studio-grid scroll">
                {images.map((img) => {
                  const on = picked.includes(img.id);
                  return (
                    <button
                      type="button"
                      key={img.id}
                      class={`studio-tile${on ? " is-picked" : ""}`}
                      aria-pressed={on}
                      onClick={() => setPicked((p) => togglePicked(p, img.id))}
                    >
                      <span class="tile-picture checker">
                        {img.image && (
                          <img
                            src={fileUrl(img.image.thumb || img.image.path)}
                            alt=""
                            loading="lazy"
                            onError={hideBroken}
                          />
                        )}
                      </span>
                      <span class="tile-info">
                        {img.image ? `${img.image.width}×${img.image.height} · ${formatBytes(img.image.bytes)}` : ""}
                      </span>
                      <span class="tile-check">{on && <Check size={12} />}</span>
                    </button>
                  );
                })}
              </div>
            )}
            {(dropZone !== null || importing) && (
              <div class="drop-frame">
                {importing ? <Loader2 size={22} class="spin" /> : <ImagePlus size={22} />}
                <span>{importing ? tr("Adding images …") : tr("Drop images to edit them")}</span>
              </div>
            )}
          </div>
        </section>
        <aside class="studio-panel">
          <div class="studio-options scroll">
            <div class="panel-label">{tr("Preset")}</div>
            <div class="preset-grid">
              {presetList.map((p) => (
                <button
                  type="button"
                  key={p.id}
                  class={`preset${p.id === presetId ? " is-active" : ""}`}
                  title={trMessage(p.description)}
                  aria-pressed={p.id === presetId}
                  onClick={() => {
                    setPresetId(p.id);
                    if (p.id !== CUSTOM) setOptions({ ...p.options });
                  }}
                >
                  <span class="preset-name">{trMessage(p.name)}</span>
                  <span class="preset-desc">{trMessage(p.description)}</span>
                </button>
              ))}
            </div>
            <div class="field-row">
              <label class="field">
                <span class="field-label">{tr("Max width")}</span>
                <NumberField
                  min={16}
                  placeholder={tr("Original")}
                  value={options.maxWidth}
                  read={readStudioSide}
                  onValue={(maxWidth) => change({ maxWidth })}
                />
              </label>
              <label class="field">
                <span class="field-label">{tr("Max height")}</span>
                <NumberField
                  min={16}
                  placeholder={tr("Original")}
                  value={options.maxHeight}
                  read={readStudioSide}
                  onValue={(maxHeight) => change({ maxHeight })}
                />
              </label>
            </div>
            <div class="field">
              <span class="field-label">{tr("Format")}</span>
              <Segmented
                value={options.format}
                options={[
                  { value: "keep", label: tr("Keep") },
                  { value: "jpeg", label: "JPG" },
                  { value: "webp", label: "WebP" },
                  { value: "png", label: "PNG" },
                ]}
                onChange={(v: string) => change({ format: v as ImageOptions["format"] })}
              />
            </div>
            <label class={`field${options.format === "png" ? " is-dimmed" : ""}`}>
              <span class="field-label">
                {tr("Quality")} <span class="quality-value">{options.quality}</span>
              </span>
              <input
                type="range"
                min={10}
                max={100}
                value={options.quality}
                disabled={options.format === "png"}
                onInput={(e) => change({ quality: Number((e.target as HTMLInputElement).value) })}
              />
            </label>
            <div class="field-row">
              <label class="field">
                <span class="field-label">{tr("Target size (KB)")}</span>
                <NumberField
                  min={1}
                  placeholder={tr("Off")}
                  value={options.targetKb}
                  read={readStudioTargetKb}
                  onValue={(targetKb) => change({ targetKb })}
                />
              </label>
              <label class="field">
                <span class="field-label">{tr("Rotate")}</span>
                <Select
                  value={String(options.rotate)}
                  options={[
                    ["0", tr("None")],
                    ["90", tr("90° right")],
                    ["180", "180°"],
                    ["270", tr("90° left")],
                  ]}
                  onChange={(v: string) => change({ rotate: Number(v) })}
                />
              </label>
            </div>
            <p class="panel-note">
              {tr(
                "Images are never enlarged. A target size lowers quality first, then dimensions – if it can’t be reached you’ll see it. Re-encoding removes EXIF/GPS metadata.",
              )}
            </p>
            <div class="field">
              <span class="field-label">{tr("Output folder")}</span>
              <OutputFolderPicker value={outDir || null} onChange={setOutDir} defaultName={tr("Edited images")} />
            </div>
          </div>
          <div class="studio-actions">
            <Button variant="primary" disabled={n === 0 || busy !== null} onClick={() => void process()}>
              {busy === "process" && <Loader2 size={14} class="spin" />}
              {n === 0 ? tr("Process images") : trPlural(n, "Process {n} image", "Process {n} images")}
            </Button>
            <div class="studio-actions-row">
              <Button
                size="sm"
                title={tr("Process and copy the result")}
                disabled={n !== 1 || busy !== null}
                onClick={() => void toClipboard()}
              >
                {tr("To clipboard")}
              </Button>
              <Button size="sm" disabled={n === 0 || busy !== null} onClick={() => void combine("pdf")}>
                PDF
              </Button>
              <Button size="sm" disabled={n === 0 || busy !== null} onClick={() => void combine("zip")}>
                ZIP
              </Button>
            </div>
          </div>
        </aside>
        {result && <ResultPanel result={result} onClose={() => setResult(null)} />}
      </div>
      <ViewFooter>
        <span class="footer-note">{tr("Results are written as new files – nothing is overwritten")}</span>
      </ViewFooter>
    </div>
  );
}

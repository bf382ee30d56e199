// The settings view: five sections whose every control saves at once, live facts about the
// capture and the store, the two clearing actions and the AI service.
import { Monitor, Moon, Plus, Settings as SettingsIcon, ShieldCheck, Sun, X } from "lucide-preact";
import { useEffect, useMemo, useState } from "preact/hooks";
import { confirmDialog, errorText } from "../../bridge";
import { api } from "../../bridge/api";
import type { HistoryStats, MonitorStatus, Settings } from "../../bridge/types";
import { useApp } from "../../app/AppContext";
import { Button } from "../../components/Button";
import { notify } from "../../components/notices";
import { Segmented } from "../../components/Segmented";
import { Select } from "../../components/Select";
import { SettingRow } from "../../components/SettingRow";
import { Switch } from "../../components/Switch";
import { TextInput } from "../../components/TextInput";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { formatBytes, systemNumber } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import { AiSettingsPanel } from "./AiSettingsPanel";
import { createSettingsSaver } from "./saveQueue";
import {
  afterCopyChanges,
  afterCopyValue,
  SETTINGS_SECTIONS,
  withExcluded,
  withoutExcluded,
  type SettingsSection,
} from "./sections";
import { ShortcutRecorder } from "./ShortcutRecorder";
import "./settings.css";

type Set = (changes: Partial<Settings>) => void;

export default function SettingsView() {
  const { settings, saveSettings, paused, setPaused } = useApp();
  const [section, setSection] = useState<SettingsSection>("General");
  const [status, setStatus] = useState<MonitorStatus | null>(null);
  const [stats, setStats] = useState<HistoryStats | null>(null);
  const [recentApps, setRecentApps] = useState<string[]>([]);

  const saver = useMemo(() => createSettingsSaver(saveSettings), [saveSettings]);
  saver.observe(settings);
  const set: Set = (changes) => {
    saver.save(changes).catch((error) => notify({ text: errorText(error), tone: "error" }));
  };

  const refresh = () => {
    api.monitorStatus().then(setStatus, () => {});
    api.stats().then(setStats, () => {});
  };
  useEffect(() => {
    refresh();
    api.recentApps().then(setRecentApps, () => {});
  }, []);

  if (!settings) return null;
  const granted = status?.pastePermission === "granted";
  const facts = { status, stats, recentApps, granted, refresh };

  return (
    <>
      <ViewHeader>
        <ViewTitle icon={SettingsIcon} title={tr("Settings")} />
      </ViewHeader>
      <div class="view-body settings-body">
        <nav class="settings-nav">
          {SETTINGS_SECTIONS.map((s) => (
            <button
              key={s}
              type="button"
              class={s === section ? "is-active" : ""}
              aria-current={s === section}
              onClick={() => setSection(s)}
            >
              {tr(s)}
            </button>
          ))}
        </nav>
        {/* Keyed by the section, so each section opens at its top. */}
        <div class="settings-content scroll" key={section}>
          {section === "General" && <GeneralSection settings={settings} set={set} {...facts} />}
          {section === "Privacy" && (
            <PrivacySection settings={settings} set={set} paused={paused} setPaused={setPaused} {...facts} />
          )}
          {section === "History" && <HistorySection settings={settings} set={set} {...facts} />}
          {section === "AI" && <AiSettingsPanel settings={settings} set={set} />}
          {section === "About" && <AboutSection />}
        </div>
      </div>
      <ViewFooter>
        <span class="muted">{tr("Changes are saved immediately")}</span>
      </ViewFooter>
    </>
  );
}

interface Facts {
  status: MonitorStatus | null;
  stats: HistoryStats | null;
  recentApps: string[];
  granted: boolean;
  refresh: () => void;
}

function GeneralSection({ settings: s, set, granted, refresh }: { settings: Settings; set: Set } & Facts) {
  const allow = async () => {
    try {
      await api.requestPastePermission();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
    setTimeout(refresh, 1500);
  };
  return (
    <>
      <SettingRow label={tr("Language")} hint={tr("Language of VORLIX. “System” follows your system language.")}>
        <Segmented
          label={tr("Language")}
          value={s.language}
          options={[
            { value: "system", label: tr("System") },
            { value: "de", label: "Deutsch" },
            { value: "en", label: "English" },
          ]}
          onChange={(language) => set({ language })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Open VORLIX")}
        hint={tr("Global shortcut. If it doesn’t react, another app may use it – pick a different one.")}
      >
        <ShortcutRecorder label={tr("Open VORLIX")} value={s.shortcut} onChange={(shortcut) => set({ shortcut })} />
      </SettingRow>
      <SettingRow
        label={tr("Paste next from stack")}
        hint={tr("Pastes the next paste-stack item into the front app without opening VORLIX.")}
      >
        <ShortcutRecorder
          label={tr("Paste next from stack")}
          value={s.queueShortcut}
          onChange={(queueShortcut) => set({ queueShortcut })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Appearance")}
        hint={tr("Light, dark, or follow the system. Also at the bottom right of every view.")}
      >
        <Segmented
          label={tr("Appearance")}
          value={s.theme}
          options={[
            {
              value: "light",
              label: (
                <>
                  <Sun size={13} /> {tr("Light")}
                </>
              ),
              title: tr("Light"),
            },
            {
              value: "system",
              label: (
                <>
                  <Monitor size={13} /> {tr("System")}
                </>
              ),
              title: tr("System"),
            },
            {
              value: "dark",
              label: (
                <>
                  <Moon size={13} /> {tr("Dark")}
                </>
              ),
              title: tr("Dark"),
            },
          ]}
          onChange={(theme) => set({ theme })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Island at the top of the screen")}
        hint={tr(
          "A small face in the middle of the top edge. It shows what you copy; hover lists your latest entries, a click opens VORLIX.",
        )}
      >
        <Switch
          label={tr("Island at the top of the screen")}
          checked={s.island}
          onChange={(island) => set({ island })}
        />
      </SettingRow>
      {s.island && (
        <SettingRow
          label={tr("Island face")}
          hint={tr(
            "Pixel: a little LED robot that glances around and shows hearts when you copy. Classic: the first, simple eyes.",
          )}
        >
          <Segmented
            label={tr("Island face")}
            value={s.islandFace === "classic" ? "classic" : "pixel"}
            options={[
              { value: "pixel", label: tr("Pixel robot") },
              { value: "classic", label: tr("Classic") },
            ]}
            onChange={(islandFace) => set({ islandFace })}
          />
        </SettingRow>
      )}
      <SettingRow label={tr("Show in taskbar")} hint={tr("Off: VORLIX lives only in the tray.")}>
        <Switch label={tr("Show in taskbar")} checked={s.showInDock} onChange={(showInDock) => set({ showInDock })} />
      </SettingRow>
      {!s.island && (
        <SettingRow
          label={tr("After copying (Ctrl+C)")}
          hint={tr(
            "Glass: a large translucent view of what you copied and the last entries. Card: a small card with actions. Neither takes the focus – a click pastes into your app.",
          )}
        >
          <Segmented
            label={tr("After copying (Ctrl+C)")}
            value={afterCopyValue(s.peekOnCopy, s.peekStyle)}
            options={[
              { value: "glass", label: tr("Glass") },
              { value: "card", label: tr("Card") },
              { value: "off", label: tr("Off") },
            ]}
            onChange={(choice) => set(afterCopyChanges(choice))}
          />
        </SettingRow>
      )}
      <SettingRow
        label={tr("After Ctrl+V")}
        hint={
          granted
            ? tr(
                "List: Ctrl+V pastes as always, then the latest entries appear small next to the text – a click swaps what was pasted. Open VORLIX: Ctrl+V opens the history instead of pasting.",
              )
            : tr(
                "Needs a desktop that lets VORLIX press keys (see “Automatic paste” below). Until then Ctrl+V works as usual.",
              )
        }
      >
        <Segmented
          label={tr("After Ctrl+V")}
          value={s.afterPaste}
          options={[
            { value: "list", label: tr("List") },
            { value: "open", label: tr("Open VORLIX") },
            { value: "off", label: tr("Off") },
          ]}
          onChange={(afterPaste) => set({ afterPaste })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Window opacity")}
        hint={tr("How much of the desktop shows through the VORLIX window and the copy card.")}
      >
        <input
          type="range"
          class="opacity-slider"
          min={60}
          max={100}
          step={2}
          value={s.opacity}
          aria-label={tr("Window opacity")}
          title={`${s.opacity}%`}
          onChange={(e) => set({ opacity: Number((e.currentTarget as HTMLInputElement).value) })}
        />
        <span class="opacity-value">{s.opacity}%</span>
      </SettingRow>
      <SettingRow
        label={tr("Enter pastes into the previous app")}
        hint={tr("Off: Enter only copies, Ctrl+Enter pastes.")}
      >
        <Switch
          label={tr("Enter pastes into the previous app")}
          checked={s.pasteOnEnter}
          onChange={(pasteOnEnter) => set({ pasteOnEnter })}
        />
      </SettingRow>
      <SettingRow label={tr("Hide when another app is focused")}>
        <Switch
          label={tr("Hide when another app is focused")}
          checked={s.hideOnBlur}
          onChange={(hideOnBlur) => set({ hideOnBlur })}
        />
      </SettingRow>
      <SettingRow label={tr("Launch at login")}>
        <Switch
          label={tr("Launch at login")}
          checked={s.launchAtLogin}
          onChange={(launchAtLogin) => set({ launchAtLogin })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Automatic paste")}
        hint={
          granted
            ? tr("Allowed – VORLIX can paste into the front app.")
            : tr(
                "Needs a desktop that lets VORLIX press keys. Without it, VORLIX copies and you press Ctrl+V yourself.",
              )
        }
      >
        {granted ? (
          <span class="tone-ok-text">
            <ShieldCheck size={14} /> {tr("Allowed")}
          </span>
        ) : (
          <Button size="sm" variant="primary" onClick={() => void allow()}>
            {tr("Allow…")}
          </Button>
        )}
      </SettingRow>
    </>
  );
}

function PrivacySection({
  settings: s,
  set,
  paused,
  setPaused,
  status,
  recentApps,
}: { settings: Settings; set: Set; paused: boolean; setPaused: (p: boolean) => Promise<void> } & Facts) {
  const [entry, setEntry] = useState("");
  const add = () => {
    const next = withExcluded(s.excludedApps, entry);
    if (next) set({ excludedApps: next });
    setEntry("");
  };
  return (
    <>
      <SettingRow label={tr("Record clipboard history")} hint={tr("Pause whenever you work with sensitive data.")}>
        <Switch label={tr("Record clipboard history")} checked={!paused} onChange={(on) => void setPaused(!on)} />
      </SettingRow>
      <SettingRow
        label={tr("Skip content marked as secret")}
        hint={tr("Password managers flag copied passwords as concealed. This is the reliable protection – keep it on.")}
      >
        <Switch
          label={tr("Skip content marked as secret")}
          checked={s.skipConcealed}
          onChange={(skipConcealed) => set({ skipConcealed })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Skip text that looks like a password or API key")}
        hint={`${tr("Heuristic: random-looking single words and known token formats")} (sk-…, ghp_…, AKIA…)${tr(". It can miss passwords and occasionally skip harmless text.")}`}
      >
        <Switch
          label={tr("Skip text that looks like a password or API key")}
          checked={s.skipSecrets}
          onChange={(skipSecrets) => set({ skipSecrets })}
        />
      </SettingRow>
      <SettingRow label={tr("Record images")}>
        <Switch
          label={tr("Record images")}
          checked={s.captureImages}
          onChange={(captureImages) => set({ captureImages })}
        />
      </SettingRow>
      <SettingRow label={tr("Largest image to keep")} hint={tr("Uncompressed size; bigger images are not recorded.")}>
        <Select
          label={tr("Largest image to keep")}
          value={String(s.maxImageMb)}
          options={[10, 40, 100, 250].map((n) => [String(n), `${n} MB`] as const)}
          onChange={(v) => set({ maxImageMb: Number(v) })}
        />
      </SettingRow>
      <div class="settings-block">
        <div class="setting-label">{tr("Never record from these apps")}</div>
        <div class="setting-hint">
          {tr("Application ids (desktop file or window class), e.g. org.keepassxc.KeePassXC")}.{" "}
          {tr("Checked against the app in front when you copy.")}
        </div>
        <div class="excluded-chips">
          {s.excludedApps.map((app) => (
            <span key={app} class="chip mono excluded-chip">
              {app}
              <button
                type="button"
                class="chip-remove"
                title={tr("Remove")}
                aria-label={tr("Remove")}
                onClick={() => set({ excludedApps: withoutExcluded(s.excludedApps, app) })}
              >
                <X size={11} />
              </button>
            </span>
          ))}
        </div>
        <div class="excluded-add">
          <TextInput
            class="mono"
            value={entry}
            onValue={setEntry}
            placeholder="com.example.app"
            aria-label={tr("Never record from these apps")}
            onKeyDown={(e) => {
              if (e.key === "Enter") add();
            }}
          />
          <Button disabled={entry.trim() === ""} onClick={add}>
            <Plus size={14} /> {tr("Add")}
          </Button>
        </div>
        {recentApps.length > 0 && (
          <div class="setting-hint">
            {tr("Recently copied from:")} {recentApps.slice(0, 8).join(", ")}
          </div>
        )}
      </div>
      <p class="settings-para muted">
        {tr(
          "VORLIX works fully offline. Clipboard contents never leave this computer, there is no account and no telemetry. Data is stored in",
        )}{" "}
        <span class="mono selectable">{status?.dataDir ?? ""}</span>.
      </p>
    </>
  );
}

function HistorySection({ settings, set, status, stats, refresh }: { settings: Settings; set: Set } & Facts) {
  const clear = async (keepSaved: boolean) => {
    const question = keepSaved
      ? tr("Delete all unsaved clipboard entries?")
      : tr("Permanently delete ALL clipboard data, including pinned and favorite entries? This cannot be undone.");
    if (!(await confirmDialog(question))) return;
    try {
      const n = Number(await api.clear(keepSaved));
      notify({ text: trPlural(n, "Deleted {n} entry", "Deleted {n} entries"), tone: "ok" });
      refresh();
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  };
  return (
    <>
      <SettingRow
        label={tr("Keep at most")}
        hint={tr("Pinned, favorite and collection entries never count and are never deleted automatically.")}
      >
        <Select
          label={tr("Keep at most")}
          value={String(settings.historyLimit)}
          options={[
            ...[200, 500, 1000, 5000].map((n) => [String(n), tr("{n} entries", { n: systemNumber(n) })] as const),
            ["0", tr("Unlimited")] as const,
          ]}
          onChange={(v) => set({ historyLimit: Number(v) })}
        />
      </SettingRow>
      <SettingRow label={tr("Delete entries older than")}>
        <Select
          label={tr("Delete entries older than")}
          value={String(settings.retentionDays)}
          options={[
            ["1", tr("1 day")],
            ...[7, 30, 90].map((n) => [String(n), tr("{n} days", { n })] as const),
            ["365", tr("1 year")],
            ["0", tr("Never")],
          ]}
          onChange={(v) => set({ retentionDays: Number(v) })}
        />
      </SettingRow>
      <SettingRow
        label={tr("Stored now")}
        hint={
          stats
            ? [
                trPlural(stats.items, "{n} entry", "{n} entries", { n: systemNumber(stats.items) }),
                trPlural(stats.images, "{n} image", "{n} images"),
                tr("{bytes} of images", { bytes: formatBytes(stats.imageBytes) }),
              ].join(" · ")
            : "…"
        }
      >
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            if (status)
              api.openPath(status.dataDir).catch((error) => notify({ text: errorText(error), tone: "error" }));
          }}
        >
          {tr("Open data folder")}
        </Button>
      </SettingRow>
      <SettingRow label={tr("Clear unsaved entries")} hint={tr("Keeps pinned, favorite and collection entries.")}>
        <Button size="sm" variant="danger" onClick={() => void clear(true)}>
          {tr("Clear…")}
        </Button>
      </SettingRow>
      <SettingRow
        label={tr("Delete everything")}
        hint={tr("Removes every entry and stored image permanently, including saved ones. Collections stay (empty).")}
      >
        <Button size="sm" variant="danger" onClick={() => void clear(false)}>
          {tr("Delete all…")}
        </Button>
      </SettingRow>
    </>
  );
}

function AboutSection() {
  return (
    <div class="settings-about">
      <div class="about-title">VORLIX 1.0.4</div>
      <p>{tr("Everything you need. One shortcut away.")}</p>
      <p class="muted">
        {tr(
          "Planned, not in this version: Form Assistant. It is listed as “coming” on the website and hidden here until it works.",
        )}
      </p>
    </div>
  );
}

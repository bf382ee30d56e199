// Language and appearance pills (and, in the island, the keep-open switch), shown once the
// settings are loaded. Both pills save the settings; the page rebuilds itself on a language change.
import { Moon, Sun } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { useApp } from "../app/AppContext";
import { islandPinned, onIslandPinned, setIslandPinned } from "../app/islandPinned";
import { errorText } from "../bridge";
import { getLanguage, tr } from "../texts";
import { notify } from "./notices";
import { PillToggle } from "./Segmented";
import { Switch } from "./Switch";

function useSystemDark(): boolean {
  const query = typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null;
  const [dark, setDark] = useState(query?.matches ?? true);
  useEffect(() => {
    if (!query) return;
    const change = () => setDark(query.matches);
    query.addEventListener("change", change);
    return () => query.removeEventListener("change", change);
  }, [query]);
  return dark;
}

function usePinned(): boolean {
  const [pinned, setPinned] = useState(islandPinned());
  useEffect(() => onIslandPinned(setPinned), []);
  return pinned;
}

export function FooterToggles() {
  const { settings, saveSettings } = useApp();
  const systemDark = useSystemDark();
  const pinned = usePinned();
  if (!settings) return null;

  const save = (change: Partial<typeof settings>) => {
    saveSettings({ ...settings, ...change }).catch((e) => notify({ text: errorText(e), tone: "error" }));
  };
  const theme =
    settings.theme === "light" || settings.theme === "dark" ? settings.theme : systemDark ? "dark" : "light";
  const island = document.documentElement.classList.contains("island");

  return (
    <div class="footer-toggles">
      {island && (
        <span
          class="footer-keep"
          title={
            pinned
              ? tr("Kept open – click to fold up on focus loss again")
              : tr("Keep open (no folding up when you click elsewhere or paste)")
          }
        >
          <Switch checked={pinned} label={tr("Keep open")} onChange={setIslandPinned} />
          {/* The switch is already named; the visible word is a second, larger target. */}
          <span aria-hidden="true" onClick={() => setIslandPinned(!pinned)}>
            {tr("Keep open")}
          </span>
        </span>
      )}
      <PillToggle
        label={tr("Language")}
        value={getLanguage()}
        options={[
          { value: "de", label: "DE", title: tr("Deutsch") },
          { value: "en", label: "EN", title: tr("English") },
        ]}
        onChange={(language) => save({ language })}
      />
      <PillToggle
        label={tr("Appearance")}
        value={theme}
        options={[
          { value: "light", label: <Sun size={11} />, title: tr("Light") },
          { value: "dark", label: <Moon size={11} />, title: tr("Dark") },
        ]}
        onChange={(next) => save({ theme: next })}
      />
    </div>
  );
}

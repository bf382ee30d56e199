// The page of this window, built afresh (keyed) whenever the page language changes.
import { useEffect, useRef, useState } from "preact/hooks";
import { pageReady, type WindowLabel } from "../bridge";
import { api } from "../bridge/api";
import { followLanguageSetting, getLanguage, onLanguageChange } from "../texts";
import IslandPage, { type IslandCarry } from "../views/island";
import PeekPage from "../views/peek";
import { MainApp } from "./MainApp";

export function Root({ label }: { label: WindowLabel }) {
  const [language, setLanguageState] = useState(getLanguage());
  const [settled, setSettled] = useState(false);
  const island = useRef<IslandCarry>({ state: "idle" });
  useEffect(() => onLanguageChange(setLanguageState), []);
  // The page is built once the settings' language is in place (the stored one when they cannot
  // be read), and says it is ready in the same turn. Built before, it would be rebuilt for that
  // language after the shell's held events had reached it, losing what they did (the island's
  // opening for the welcome, the view asked for).
  useEffect(() => {
    api.settings().then(
      (settings) => {
        followLanguageSetting(settings.language);
        setSettled(true);
      },
      () => setSettled(true),
    );
  }, []);
  // Runs after the effects of the page below, so its event subscriptions are in place.
  useEffect(() => {
    if (settled) pageReady();
  }, [settled]);
  if (!settled) return null;
  if (label === "island") return <IslandPage key={language} carry={island.current} />;
  if (label === "peek") return <PeekPage key={language} />;
  return <MainApp key={language} />;
}

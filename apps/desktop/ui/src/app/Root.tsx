// The page of this window, built afresh (keyed) whenever the page language changes.
import { useEffect, useState } from "preact/hooks";
import { pageReady, type WindowLabel } from "../bridge";
import { getLanguage, onLanguageChange } from "../texts";
import IslandPage from "../views/island";
import PeekPage from "../views/peek";
import { MainApp } from "./MainApp";

export function Root({ label }: { label: WindowLabel }) {
  const [language, setLanguageState] = useState(getLanguage());
  useEffect(() => onLanguageChange(setLanguageState), []);
  // Runs after the effects of the page below, so its event subscriptions are in place.
  useEffect(() => pageReady(), []);
  if (label === "island") return <IslandPage key={language} />;
  if (label === "peek") return <PeekPage key={language} />;
  return <MainApp key={language} />;
}

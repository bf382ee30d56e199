// Entry point: the bridge first (it installs the shell's event function), then the page that
// belongs to this window, rebuilt whenever the language changes.
import { windowLabel, shell } from "./bridge";
import { render } from "preact";
import { useEffect, useState } from "preact/hooks";
import { MainApp } from "./app/MainApp";
import { getLanguage, onLanguageChange } from "./texts";
import IslandPage from "./views/island";
import PeekPage from "./views/peek";

function Root() {
  const [language, setLanguageState] = useState(getLanguage());
  useEffect(() => onLanguageChange(setLanguageState), []);
  if (windowLabel === "island") return <IslandPage key={language} />;
  if (windowLabel === "peek") return <PeekPage key={language} />;
  return <MainApp key={language} />;
}

const root = document.documentElement;
root.lang = getLanguage();
// Without a compositor the window cannot be see-through: draw the panel opaque.
if (shell && shell.transparent === false) root.classList.add("opaque");

const mount = document.getElementById("root");
if (mount) render(<Root />, mount);

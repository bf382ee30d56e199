// Entry point: the bridge first (it installs the shell's event function), then the page that
// belongs to this window.
import { shell, windowLabel } from "./bridge";
import { render } from "preact";
import { Root } from "./app/Root";
import { getLanguage } from "./texts";

const root = document.documentElement;
root.lang = getLanguage();
// Without a compositor the window cannot be see-through: draw the panel opaque.
if (shell && shell.transparent === false) root.classList.add("opaque");

const mount = document.getElementById("root");
if (mount) render(<Root label={windowLabel} />, mount);

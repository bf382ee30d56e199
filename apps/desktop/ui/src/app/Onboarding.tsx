// The welcome dialog, shown over every view until the user has finished it.
import { useApp } from "./AppContext";
import { AppLogo } from "../components/AppLogo";
import { Button } from "../components/Button";
import { Dialog } from "../components/Dialog";
import { formatShortcut } from "../lib/format";
import { tr } from "../texts";

export function Onboarding({ onDone }: { onDone: () => Promise<unknown> }) {
  const { settings } = useApp();
  const done = () => void onDone().catch(() => {});
  return (
    <Dialog title={tr("Welcome to VORLIX")} onClose={done} width={480}>
      <div class="onboarding">
        <AppLogo size={52} />
        <div>
          <p>
            <b>{tr("Everything you need. One shortcut away.")}</b>
          </p>
          <p>
            {tr("Press")} <kbd>{formatShortcut(settings?.shortcut ?? "")}</kbd>{" "}
            {tr(
              "anywhere to open VORLIX. Everything you copy from now on appears here – text, images, links and files.",
            )}
          </p>
          <p>
            <kbd>↑</kbd> <kbd>↓</kbd> {tr("browse,")} <kbd>↵</kbd>{" "}
            {tr("pastes. VORLIX suggests what fits the entry – an image gets image paste options")} (<kbd>Alt+1–6</kbd>
            ). <kbd>Ctrl+K</kbd> {tr("shows everything.")}
          </p>
          <p>
            {tr(
              "Ctrl+C and Ctrl+V work as always. After Ctrl+V, a small list of your latest entries appears next to the text – a click swaps what was pasted. Can be changed in Settings.",
            )}
          </p>
          <p class="small muted">
            {tr(
              "Local only: no account, no cloud, no telemetry. Passwords that password managers mark as secret are never recorded.",
            )}{" "}
            {tr("To paste for you, VORLIX presses Ctrl+V in the application you were in.")}
          </p>
          <p class="small muted">{tr("Language and light/dark mode: the buttons at the bottom right, or Settings.")}</p>
        </div>
      </div>
      <div class="dialog-actions">
        <Button variant="primary" data-autofocus onClick={done}>
          {tr("Get started")}
        </Button>
      </div>
    </Dialog>
  );
}

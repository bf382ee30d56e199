// A button that shows a shortcut and records a new one: the next key combination with a modifier.
import { useState } from "preact/hooks";
import { formatShortcut } from "../../lib/format";
import { tr } from "../../texts";
import { acceleratorFromKey } from "./accelerator";

export function ShortcutRecorder({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange: (accelerator: string) => void;
  label?: string;
}) {
  const [recording, setRecording] = useState(false);
  const onKeyDown = (e: KeyboardEvent) => {
    if (!recording) return;
    // While recording no key reaches the view or the global keys.
    e.preventDefault();
    e.stopPropagation();
    if (e.key === "Escape") {
      setRecording(false);
      return;
    }
    const accelerator = acceleratorFromKey(e);
    if (accelerator) {
      setRecording(false);
      onChange(accelerator);
    }
  };
  return (
    <button
      type="button"
      class={`btn shortcut-recorder${recording ? " btn-primary is-recording" : ""}`}
      aria-label={label}
      onClick={() => setRecording(true)}
      onBlur={() => setRecording(false)}
      onKeyDown={onKeyDown}
    >
      {recording ? tr("Press keys…") : formatShortcut(value)}
    </button>
  );
}

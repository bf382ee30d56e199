// One line that asks the language-model service for a draft.
import { Sparkles } from "lucide-preact";
import { useState } from "preact/hooks";
import { useApp } from "../../app/AppContext";
import { Button } from "../../components/Button";
import { Spinner } from "../../components/Spinner";
import { tr } from "../../texts";
import type { AiStatus } from "./runTypes";

export interface AiPromptBarProps {
  ai: AiStatus | null;
  placeholder: string;
  busyText: string;
  onSubmit: (request: string) => Promise<void>;
}

export function AiPromptBar({ ai, placeholder, busyText, onSubmit }: AiPromptBarProps) {
  const { go } = useApp();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const configured = ai?.configured === true;

  const submit = async () => {
    const request = text.trim();
    if (request === "" || busy || !configured) return;
    setBusy(true);
    try {
      await onSubmit(request);
      setText("");
    } catch {
      // The caller reports its own failures; the text stays for another try.
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="ai-bar">
      <Sparkles size={15} class="accent" />
      <input
        class="ai-input"
        type="text"
        value={text}
        disabled={!configured || busy}
        spellcheck={false}
        aria-label={tr("Describe with AI")}
        placeholder={
          configured
            ? placeholder
            : tr("Describe it in words – add your Anthropic API key in Settings → AI to use this")
        }
        onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            void submit();
          }
        }}
      />
      {busy ? (
        <span class="ai-busy">
          <Spinner />
          {busyText}
        </span>
      ) : configured ? (
        <Button
          size="sm"
          variant="primary"
          kbd="↵"
          disabled={text.trim() === ""}
          onClick={() => void submit()}
          title={tr("Claude writes a draft – you review it before anything is saved or run")}
        >
          {tr("Create")}
        </Button>
      ) : (
        <Button size="sm" title={tr("Settings → AI")} onClick={() => go("settings")}>
          {tr("Set up AI…")}
        </Button>
      )}
    </div>
  );
}

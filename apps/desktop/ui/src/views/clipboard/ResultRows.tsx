// The command and snippet rows of the result list.
import { TextQuote } from "lucide-preact";
import { CommandIcon, type searchCommands } from "../../palette";
import { tr } from "../../texts";
import { Marked } from "./Marked";
import type { Snippet } from "./SnippetFillDialog";

type Hit = ReturnType<typeof searchCommands>[number];

interface RowEvents {
  active: boolean;
  onPress: (e: MouseEvent) => void;
  onRun: () => void;
}

export function CommandRow({ hit, active, onPress, onRun }: { hit: Hit } & RowEvents) {
  const c = hit.command;
  return (
    <div
      class={`row result-row${active ? " is-highlighted" : ""}`}
      role="option"
      aria-selected={active}
      onMouseDown={onPress}
      onDblClick={onRun}
    >
      <span class="command-tile">
        <CommandIcon name={c.icon} size={15} />
      </span>
      <div class="row-lines">
        <div class="row-title">
          <Marked text={c.title} positions={hit.positions ?? []} />
          {hit.arg && c.arg && (
            <span class="command-arg">
              {hit.arg} {tr(c.arg.label)}
            </span>
          )}
        </div>
        <div class="row-sub">
          <span class="row-sub-text">{c.subtitle}</span>
        </div>
      </div>
      <span class="row-group">{tr(c.group)}</span>
    </div>
  );
}

export function SnippetRow({
  snippet,
  positions,
  active,
  onPress,
  onRun,
}: { snippet: Snippet; positions: number[] } & RowEvents) {
  return (
    <div
      class={`row result-row${active ? " is-highlighted" : ""}`}
      role="option"
      aria-selected={active}
      onMouseDown={onPress}
      onDblClick={onRun}
    >
      <span class="command-tile is-snippet">
        <TextQuote size={15} />
      </span>
      <div class="row-lines">
        <div class="row-title">
          <Marked text={snippet.title} positions={positions} />
        </div>
        <div class="row-sub">
          <span class="row-sub-text">{snippet.body.replace(/\s+/g, " ")}</span>
        </div>
      </div>
      <span class="row-group">{snippet.category || tr("Snippet")}</span>
    </div>
  );
}

// The output folder row: the chosen folder and a button that asks for another one.
import { FolderOpen } from "lucide-preact";
import { pickFolder } from "../../bridge";
import { Button } from "../../components/Button";
import { tr } from "../../texts";

export function OutputFolder({ value, onChange }: { value: string | null; onChange: (dir: string) => void; defaultName?: string }) {
  return (
    <div class="output-folder">
      <span class={`output-path${value ? "" : " is-empty"}`} title={value ?? undefined}>
        {value ?? tr("Asked when processing")}
      </span>
      <Button
        size="sm"
        onClick={async () => {
          const dir = await pickFolder(tr("Where should processed images go?"));
          if (dir) onChange(dir);
        }}
      >
        <FolderOpen size={13} />
        {tr("Choose…")}
      </Button>
    </div>
  );
}

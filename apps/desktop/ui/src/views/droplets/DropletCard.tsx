// One droplet: its steps as chips, what it takes, its drop area and buttons.
import { Droplets, Trash2 } from "lucide-preact";
import { Button } from "../../components/Button";
import { IconButton } from "../../components/IconButton";
import { baseName } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import { DROPLET_ICONS, iconFor } from "../actions/icons";
import { RunArea } from "../actions/ProgressArea";
import type { RunProgress } from "../actions/runTypes";
import { acceptsLabel, DROPLET_ZONE, dropletStepLabel, type Droplet } from "./droplets";

export interface DropletCardProps {
  droplet: Droplet;
  running: boolean;
  anyRunning: boolean;
  progress: RunProgress | null;
  dragOver: boolean;
  onChoose: () => void;
  onCancel: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function DropletCard(props: DropletCardProps) {
  const { droplet: d, running, anyRunning, progress, dragOver } = props;
  const Icon = iconFor(DROPLET_ICONS, d.icon, Droplets);
  const name = tr(d.name);
  return (
    <article class={`run-card${dragOver ? " is-over" : ""}`} data-drop={`${DROPLET_ZONE}${d.id}`} aria-label={name}>
      <div class="card-top">
        <span class="card-icon">
          <Icon size={19} />
        </span>
        <div class="card-heading">
          <div class="card-name">
            <span class="one-line">{name}</span>
          </div>
          <div class="card-desc">{tr(d.description)}</div>
        </div>
      </div>
      <div class="chips">
        {d.steps.map((s, i) => (
          <span key={i} class="step-chip">
            {dropletStepLabel(s)}
          </span>
        ))}
      </div>
      <div class="card-muted">
        {acceptsLabel(d.accepts)} ·{" "}
        {d.output.type === "folder" ? `→ ${baseName(d.output.path)}` : tr("→ “VORLIX Output” next to the files")}
      </div>
      <RunArea progress={running ? progress : null} dragOver={dragOver} />
      <div class="card-buttons">
        {running ? (
          <Button size="sm" variant="danger" onClick={props.onCancel}>
            {tr("Cancel")}
          </Button>
        ) : (
          <Button size="sm" disabled={anyRunning} onClick={props.onChoose}>
            {tr("Choose files…")}
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={props.onEdit}>
          {tr("Edit")}
        </Button>
        <span class="spacer" />
        <IconButton label={tr("Delete droplet")} disabled={running} onClick={props.onDelete}>
          <Trash2 size={14} />
        </IconButton>
      </div>
    </article>
  );
}

export function restoreLabel(hidden: number): string {
  return trPlural(hidden, "Restore {n} built-in droplet", "Restore {n} built-in droplets");
}

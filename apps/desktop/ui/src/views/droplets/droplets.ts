// Droplets: the record, the labels of cards and steps, the step kinds the editor offers.
import { tr } from "../../texts";
import type { OutputTarget } from "../actions/runTypes";
import { formatName } from "../actions/workflows";

export interface DropletStep {
  type: string;
  [member: string]: unknown;
}

export interface Droplet {
  id: string;
  name: string;
  icon: string;
  description: string;
  accepts: "images" | "text" | "any" | string;
  steps: DropletStep[];
  output: OutputTarget;
  builtin: boolean;
}

export function newDroplet(): Droplet {
  return {
    id: "",
    name: tr("My Droplet"),
    icon: "image",
    description: tr("Custom image workflow"),
    accepts: "images",
    steps: [
      { type: "resize", maxWidth: 1600, maxHeight: 1600 },
      { type: "convert", format: "webp" },
      { type: "compress", quality: 80, targetKb: null },
    ],
    output: { type: "nextToInput" },
    builtin: false,
  };
}

export interface DropletStepKind {
  type: string;
  label: string; // English
  create: () => DropletStep;
}

export const DROPLET_STEP_KINDS: readonly DropletStepKind[] = [
  { type: "resize", label: "Resize", create: () => ({ type: "resize", maxWidth: 1920, maxHeight: 1920 }) },
  { type: "convert", label: "Convert format", create: () => ({ type: "convert", format: "webp" }) },
  { type: "compress", label: "Compress", create: () => ({ type: "compress", quality: 80, targetKb: null }) },
  { type: "rotate", label: "Rotate", create: () => ({ type: "rotate", degrees: 90 }) },
  { type: "rename", label: "Rename", create: () => ({ type: "rename", pattern: "{name}-{n}" }) },
  { type: "cleanText", label: "Clean text", create: () => ({ type: "cleanText", action: "text.clean" }) },
  { type: "zip", label: "Pack into ZIP", create: () => ({ type: "zip", name: tr("Archive") }) },
  { type: "pdf", label: "Combine into PDF", create: () => ({ type: "pdf", name: tr("Images") }) },
];

export function dropletKindLabel(type: string): string {
  const kind = DROPLET_STEP_KINDS.find((k) => k.type === type);
  return kind ? tr(kind.label) : type;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" ? v : 0);

export function dropletStepLabel(step: DropletStep): string {
  switch (step.type) {
    case "resize":
      return `Max ${num(step.maxWidth)}×${num(step.maxHeight)}`;
    case "convert":
      return `→ ${formatName(text(step.format))}`;
    case "compress":
      return typeof step.targetKb === "number"
        ? tr("Quality ≤{q}, ≤{kb} KB", { q: num(step.quality), kb: step.targetKb })
        : tr("Quality {q}", { q: num(step.quality) });
    case "rotate":
      return tr("Rotate {deg}°", { deg: num(step.degrees) });
    case "rename":
      return tr("Name: {pattern}", { pattern: text(step.pattern) });
    case "cleanText":
      return tr("Clean text");
    case "zip":
      return `${text(step.name)}.zip`;
    case "pdf":
      return `${text(step.name)}.pdf`;
    default:
      return step.type;
  }
}

export function acceptsLabel(accepts: string): string {
  if (accepts === "images") return "PNG, JPG, WebP, GIF, BMP, TIFF";
  if (accepts === "text") return "TXT, MD, CSV, JSON, HTML";
  return tr("Any file");
}

const IMAGE_STEPS = new Set(["resize", "convert", "compress", "rotate", "pdf"]);

/** What a droplet takes, from its steps: text steps win; the native check refuses a mix. */
export function acceptsFromSteps(steps: readonly DropletStep[]): "images" | "text" | "any" {
  if (steps.some((s) => s.type === "cleanText")) return "text";
  if (steps.some((s) => IMAGE_STEPS.has(s.type))) return "images";
  return "any";
}

export const DROPLET_ZONE = "droplet-";

/** The droplet a drop zone names, if it is a listed one. */
export function dropletForZone(zone: string | null, droplets: readonly Droplet[]): Droplet | null {
  if (!zone || !zone.startsWith(DROPLET_ZONE)) return null;
  const id = zone.slice(DROPLET_ZONE.length);
  return droplets.find((d) => d.id === id) ?? null;
}

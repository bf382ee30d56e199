// Asks the native side for a rename plan 120 ms after the inputs last changed and keeps only the
// plan that answers the newest inputs: while a newer plan is pending, nothing can be applied, so
// a stale plan never renames files the user no longer sees.
import { LatestRequest } from "../../lib/latest";
import { planSummary, type PlanEntry, type RenameRule } from "./renameRule";

export const PLAN_DELAY_MS = 120;

export interface PlannerState {
  plan: PlanEntry[];
  pending: boolean;
}

export class RenamePlanner {
  private readonly latest = new LatestRequest<PlanEntry[]>();
  private inputs = "";
  private plan: PlanEntry[] = [];

  constructor(
    private readonly requestPlan: (paths: string[], rule: RenameRule) => Promise<PlanEntry[]>,
    private readonly onChange: (state: PlannerState) => void,
  ) {}

  // Call on every render; only a real change of the paths or the rule asks again.
  update(paths: string[], rule: RenameRule): void {
    const inputs = JSON.stringify([paths, rule]);
    if (inputs === this.inputs) return;
    this.inputs = inputs;
    const settle = (plan: PlanEntry[]) => {
      this.plan = plan;
      this.onChange(this.state());
    };
    this.latest.schedule(
      PLAN_DELAY_MS,
      () => this.requestPlan(paths, rule),
      settle,
      () => settle([]),
    );
    this.onChange(this.state());
  }

  state(): PlannerState {
    return { plan: this.plan, pending: this.latest.pending };
  }

  // The plan to apply, or null when it does not answer the current inputs or cannot be applied.
  applicable(): PlanEntry[] | null {
    if (this.latest.pending) return null;
    return planSummary(this.plan).canApply ? this.plan : null;
  }

  dispose(): void {
    this.latest.cancel();
  }
}

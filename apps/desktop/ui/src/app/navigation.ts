// The view routing of `go`: which view, which images and preset, which one-shot intent.
import type { GoOptions, Intent } from "./AppContext";
import type { ViewId } from "./views";

export interface Route {
  view: ViewId;
  imageIds: number[];
  imagePreset: string | null;
  intent: Intent;
}

export function goRoute(previous: Route, view: ViewId, options: GoOptions = {}): Route {
  const intent: Intent = {};
  if (options.newSnippet !== undefined) intent.newSnippet = options.newSnippet;
  if (options.newCollection !== undefined) intent.newCollection = options.newCollection;
  if (options.paths !== undefined) intent.paths = options.paths;
  if (options.tab !== undefined) intent.tab = options.tab;
  if (options.newWorkflow !== undefined) intent.newWorkflow = options.newWorkflow;
  return {
    view,
    imageIds: options.images ?? previous.imageIds,
    imagePreset: options.preset ?? null,
    intent,
  };
}

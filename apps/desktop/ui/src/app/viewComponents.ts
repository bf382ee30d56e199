// The component AppShell shows for each view id: each view's folder exports it as default.
import type { ComponentType } from "preact";
import ActionsView from "../views/actions";
import ClipboardView from "../views/clipboard";
import CollectionsView from "../views/collections";
import DropletsView from "../views/droplets";
import ImagesView from "../views/images";
import SettingsView from "../views/settings";
import SnippetsView from "../views/snippets";
import StackView from "../views/stack";
import type { ViewId } from "./views";

export const VIEW_COMPONENTS: Record<ViewId, ComponentType> = {
  clipboard: ClipboardView,
  stack: StackView,
  collections: CollectionsView,
  snippets: SnippetsView,
  images: ImagesView,
  droplets: DropletsView,
  actions: ActionsView,
  settings: SettingsView,
};

// Every command the page sends, one member each, with the argument keys the command table reads.
import { callCommand } from "./index";
import type { HistoryStats, Item, Json, ListQuery, MonitorStatus, PasteOutcome, Settings, StackState } from "./types";

type Id = number;
const call = <T = unknown>(name: string, args?: Record<string, unknown>) => callCommand<T>(name, args);

export const api = {
  list: (query: ListQuery) => call<Item[]>("history_list", { query }),
  get: (id: Id) => call<Item>("item_get", { id }),
  remove: (ids: Id[]) => call<Json>("items_delete", { ids }),
  setPinned: (id: Id, on: boolean) => call("item_set_pinned", { id, on }),
  setFavorite: (id: Id, on: boolean) => call("item_set_favorite", { id, on }),
  setTitle: (id: Id, title: string | null) => call("item_set_title", { id, title }),
  updateText: (id: Id, text: string) => call("item_update_text", { id, text }),
  clear: (keepSaved: boolean) => call("history_clear", { keepSaved }),
  stats: () => call<HistoryStats>("history_stats"),
  exportItems: (ids: Id[], dir: string) => call("items_export", { ids, dir }),
  copy: (id: Id, plain = false) => call<PasteOutcome>("item_copy", { id, plain }),
  paste: (id: Id, plain = false) => call<PasteOutcome>("item_paste", { id, plain }),
  pasteReplace: (id: Id) => call<PasteOutcome>("paste_replace", { id }),
  pasteText: (text: string) => call<PasteOutcome>("paste_text", { text }),
  imagePaste: (id: Id, options: Json, asFile: boolean) => call<PasteOutcome>("image_paste", { id, options, asFile }),
  requestPastePermission: () => call("request_paste_permission"),
  monitorStatus: () => call<MonitorStatus>("monitor_status"),
  setPaused: (paused: boolean) => call("monitor_set_paused", { paused }),
  recentApps: () => call<string[]>("recent_source_apps"),

  stack: () => call<StackState>("stack_get"),
  stackAdd: (ids: Id[]) => call("stack_add", { ids }),
  stackRemove: (id: Id) => call("stack_remove", { id }),
  stackOrder: (ids: Id[]) => call("stack_set_order", { ids }),
  stackClear: () => call("stack_clear"),
  stackResetCursor: () => call("stack_reset_cursor"),
  stackOptions: (removeAfterPaste: boolean, loopQueue: boolean) =>
    call("stack_set_options", { removeAfterPaste, loopQueue }),
  stackPasteNext: () => call<PasteOutcome>("stack_paste_next"),
  stackCombine: (separator: string) => call("stack_combine", { separator }),
  stackSaveCollection: (name: string) => call("stack_save_collection", { name }),

  collections: () => call<Json[]>("collections_list"),
  collectionCreate: (name: string, icon = "folder", color = "amber") =>
    call<Json>("collection_create", { name, icon, color }),
  collectionUpdate: (id: Id, name: string, icon: string, color: string) =>
    call("collection_update", { id, name, icon, color }),
  collectionDelete: (id: Id) => call("collection_delete", { id }),
  collectionAdd: (id: Id, items: Id[]) => call("collection_add", { id, items }),
  collectionAddPaths: (id: Id, paths: string[]) => call("collection_add_paths", { id, paths }),
  collectionRemove: (id: Id, items: Id[]) => call("collection_remove", { id, items }),
  collectionReorder: (id: Id, items: Id[]) => call("collection_reorder", { id, items }),

  snippets: () => call<Json[]>("snippets_list"),
  snippetSave: (snippet: Json) => call<Json>("snippet_save", { snippet }),
  snippetDelete: (id: Id) => call("snippet_delete", { id }),
  snippetUse: (id: Id, values: Record<string, string>, paste: boolean) =>
    call<PasteOutcome>("snippet_use", { id, values, paste }),

  actions: () => call<Json[]>("actions_list"),
  runText: (action: string, id: Id) => call<{ text: string }>("action_run_text", { action, id }),

  presets: () => call<Json[]>("image_presets"),
  imagesProcess: (ids: Id[], options: Json, outDir: string | null, suffix: string) =>
    call<Json>("images_process", { job: { ids, options, outDir, suffix } }),
  imageToClipboard: (id: Id, options: Json) => call<Json>("image_to_clipboard", { id, options }),
  imagesPdf: (ids: Id[], outPath: string) => call<Json>("images_pdf", { ids, outPath }),
  imagesZip: (ids: Id[], outPath: string) => call<Json>("images_zip", { ids, outPath }),
  imagesSave: (ids: Id[], dir: string) => call<Json>("images_save", { ids, dir }),
  imagesImport: (paths: string[]) => call<Json>("images_import", { paths }),

  filesZip: (paths: string[], outPath: string) => call<Json>("files_zip", { paths, outPath }),
  fileExtract: (path: string) => call<Json>("file_extract", { path }),
  fileHash: (path: string) => call<Json>("file_hash", { path }),
  filesCompare: (a: string, b: string) => call<Json>("files_compare", { a, b }),
  renamePlan: (paths: string[], rule: Json) => call<Json>("files_rename_plan", { paths, rule }),
  renameApply: (plan: Json) => call<Json>("files_rename_apply", { plan }),
  copyText: (text: string) => call("copy_text", { text }),
  reveal: (path: string) => call("reveal_path", { path }),
  openPath: (path: string) => call("open_path", { path }),
  openTerminal: (path: string) => call("open_terminal", { path }),

  droplets: () => call<Json[]>("droplets_list"),
  dropletSave: (droplet: Json) => call<Json>("droplet_save", { droplet }),
  dropletDelete: (id: string, remove = false) => call("droplet_delete", { id, remove }),
  builtinsHidden: () => call<Json>("builtins_hidden"),
  builtinsRestore: (kind: string) => call("builtins_restore", { kind }),
  dropletRun: (id: string, paths: string[]) => call<Json>("droplet_run", { id, paths }),
  dropletCancel: () => call("droplet_cancel"),

  workflows: () => call<Json[]>("workflows_list"),
  workflowSave: (workflow: Json) => call<Json>("workflow_save", { workflow }),
  workflowDelete: (id: string, remove = false) => call("workflow_delete", { id, remove }),
  workflowRun: (paths: string[], id?: string | null, draft?: Json | null) =>
    call<Json>("workflow_run", { id: id ?? null, draft: draft ?? null, paths }),

  commands: () => call<Json[]>("commands_list"),
  commandSave: (command: Json) => call<Json>("command_save", { command }),
  commandDelete: (id: string) => call("command_delete", { id }),
  commandRun: (id: string, values: Record<string, string>) => call<Json>("command_run", { id, values }),
  commandOpenTerminal: (id: string, values: Record<string, string>) => call("command_open_terminal", { id, values }),
  commandPaste: (id: string, values: Record<string, string>) => call<PasteOutcome>("command_paste", { id, values }),
  commandCancel: () => call("command_cancel"),

  aiStatus: () => call<Json>("ai_status"),
  aiSetKey: (key: string) => call("ai_set_key", { key }),
  aiWorkflow: (request: string) => call<Json>("ai_workflow", { request }),
  aiCommand: (request: string) => call<Json>("ai_command", { request }),

  settings: () => call<Settings>("settings_get"),
  saveSettings: (settings: Settings) => call<Settings>("settings_set", { settings }),
  hide: () => call("hide_window"),
  peekHide: () => call("peek_hide"),
  peekOpenMain: () => call("peek_open_main"),
  islandSetSize: (width: number, height: number) => call("island_set_size", { width, height }),
  islandToggleMain: () => call("island_toggle_main"),
  islandSetPinned: (pinned: boolean) => call("island_set_pinned", { pinned }),
  islandCollapsed: () => call("island_collapsed"),
  quit: () => call("quit_app"),
};

export type Api = typeof api;

// The palette's command catalogue: 39 available commands and one planned entry, in display order.

export type PaletteGroup = "Clipboard" | "Images" | "Text" | "Stack" | "Organize" | "Files" | "Automation" | "App";

export interface PaletteCommand {
  id: string;
  title: string;
  subtitle: string;
  keywords: string;
  group: PaletteGroup;
  icon: string;
  status: "available" | "planned";
  arg?: { pattern: RegExp; label: string };
}

type Row = [id: string, title: string, subtitle: string, keywords: string, group: PaletteGroup, icon: string];

const ROWS: Row[] = [
  [
    "view.clipboard",
    "Open Clipboard History",
    "Everything you copied – text, images, links, files",
    "history clipboard recent copied",
    "Clipboard",
    "clipboard",
  ],
  ["filter.images", "Show Images", "Only images and screenshots", "pictures screenshots photos", "Clipboard", "image"],
  ["filter.links", "Show Links", "Only URLs", "urls web", "Clipboard", "link"],
  ["filter.text", "Show Text", "Only text entries", "words", "Clipboard", "type"],
  ["filter.files", "Show Files", "Only copied files", "documents", "Clipboard", "file"],
  ["filter.favorites", "Show Favorites", "Starred entries", "starred saved", "Clipboard", "star"],
  [
    "clipboard.pause",
    "Pause Clipboard History",
    "Stop recording until you resume",
    "privacy stop incognito",
    "Clipboard",
    "pause",
  ],
  [
    "clipboard.clear",
    "Clear History…",
    "Delete everything, incl. pinned (asks first)",
    "delete erase wipe",
    "Clipboard",
    "trash",
  ],
  [
    "images.compress",
    "Compress Images",
    "Smaller files, real sizes shown",
    "optimize reduce kb smaller",
    "Images",
    "shrink",
  ],
  [
    "images.resize",
    "Resize Images",
    "Scale to a maximum size – try “resize 1920”",
    "scale smaller width",
    "Images",
    "scaling",
  ],
  ["images.webp", "Convert to WebP", "Modern format for the web", "convert webp format", "Images", "image"],
  ["images.jpg", "Convert to JPG", "Universal photo format", "convert jpeg jpg format", "Images", "image"],
  ["images.pdf", "Merge Images to PDF", "One image per page", "merge combine pdf document", "Images", "file-text"],
  [
    "images.studio",
    "Open Image Studio",
    "Presets: Email, Website, Social, Small, High Quality",
    "presets batch",
    "Images",
    "sliders",
  ],
  [
    "text.clean",
    "Clean Text",
    "Plain text, trimmed lines, no odd spaces",
    "tidy whitespace format plain",
    "Text",
    "sparkles",
  ],
  ["text.plain", "Remove Formatting", "Paste as plain text", "plain unformatted", "Text", "remove-formatting"],
  ["text.json_pretty", "Format JSON", "Pretty-print with indentation", "json beautify", "Text", "braces"],
  ["text.emails", "Extract Emails", "Every address in the text", "mail find", "Text", "at-sign"],
  ["text.urls", "Extract Links", "Every URL in the text", "urls find", "Text", "link"],
  ["text.title", "Title Case", "Capitalise Every Word", "case capitalize", "Text", "case-sensitive"],
  ["text.upper", "UPPERCASE", "Convert to upper case", "case caps", "Text", "case-upper"],
  ["text.lower", "lowercase", "Convert to lower case", "case", "Text", "case-lower"],
  ["text.base64_encode", "Base64 Encode", "Encode the text", "b64 encode", "Text", "binary"],
  ["text.url_encode", "URL Encode", "Percent-encode the text", "escape", "Text", "percent"],
  [
    "view.stack",
    "Open Paste Stack",
    "Collect several items, paste them one by one",
    "multi paste queue stack collect",
    "Stack",
    "layers",
  ],
  [
    "stack.next",
    "Paste Next from Stack",
    "Pastes the next queued item",
    "queue next multi",
    "Stack",
    "arrow-down-to-line",
  ],
  ["stack.clear", "Clear Paste Stack", "Start a new stack", "reset", "Stack", "eraser"],
  [
    "view.collections",
    "Open Collections",
    "Projects, research, assets",
    "folders organize workspace",
    "Organize",
    "folder",
  ],
  ["collection.new", "New Collection", "Create a collection", "create add folder", "Organize", "folder-plus"],
  [
    "view.snippets",
    "Open Snippets",
    "Reusable text with {{placeholders}}",
    "templates signature replies paste email",
    "Organize",
    "text-quote",
  ],
  ["snippet.new", "New Snippet", "Save a reusable text", "create template", "Organize", "plus"],
  [
    "view.droplets",
    "Open Droplets",
    "Drop files, get results",
    "automation workflow run droplet batch",
    "Automation",
    "droplets",
  ],
  ["files.terminal", "Open Terminal Here", "For the selected file's folder", "shell console cli", "Files", "terminal"],
  ["files.zip", "ZIP Selected Files", "Pack copied files into an archive", "archive compress", "Files", "archive"],
  [
    "view.actions",
    "Open Actions",
    "Workflows and saved terminal commands",
    "workflow automation terminal command script shell ai",
    "Automation",
    "workflow",
  ],
  [
    "commands.saved",
    "Terminal Commands",
    "Saved commands – run, paste or open in Terminal",
    "terminal command run shell script cli",
    "Automation",
    "square-terminal",
  ],
  [
    "workflow.new",
    "New Workflow…",
    "Build one step by step or describe it in words",
    "workflow automation create ai describe",
    "Automation",
    "workflow",
  ],
  ["view.settings", "Settings", "Shortcuts, privacy, history", "preferences options config", "App", "settings"],
  ["app.quit", "Quit VORLIX", "Stop VORLIX completely", "exit close", "App", "power"],
];

const PLANNED: PaletteCommand = {
  id: "forms.open",
  title: "Form Assistant",
  subtitle: "Fill forms from saved records",
  keywords: "",
  group: "Automation",
  icon: "list-checks",
  status: "planned",
};

const RESIZE_ARG = { pattern: /^\d{2,5}$/, label: "px" };

function build(): PaletteCommand[] {
  const list: PaletteCommand[] = ROWS.map(([id, title, subtitle, keywords, group, icon]) => ({
    id,
    title,
    subtitle,
    keywords,
    group,
    icon,
    status: "available",
    ...(id === "images.resize" ? { arg: RESIZE_ARG } : {}),
  }));
  // The planned entry sits between "files.zip" and "view.actions"; no search offers it.
  list.splice(
    list.findIndex((c) => c.id === "view.actions"),
    0,
    PLANNED,
  );
  return list;
}

export const PALETTE_COMMANDS: readonly PaletteCommand[] = build();

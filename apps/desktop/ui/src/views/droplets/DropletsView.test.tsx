// The droplets view against a scripted native side.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const h = vi.hoisted(() => {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  return {
    handlers,
    emit(name: string, payload: unknown) {
      for (const f of handlers.get(name) ?? []) f(payload);
    },
  };
});

vi.mock("../../bridge", () => ({
  inDesktopShell: true,
  onEvent: (name: string, f: (p: unknown) => void) => {
    if (!h.handlers.has(name)) h.handlers.set(name, new Set());
    h.handlers.get(name)?.add(f);
    return () => h.handlers.get(name)?.delete(f);
  },
  errorText: (e: unknown) => (e instanceof Error ? e.message : String(e)),
  pickFiles: async () => [],
  pickFolder: async () => null,
  confirmDialog: async () => true,
  standardFolders: async () => ({ desktop: null, downloads: null, documents: null, pictures: null }),
}));

vi.mock("../../bridge/api", () => ({
  api: {
    droplets: vi.fn(),
    builtinsHidden: vi.fn(),
    dropletRun: vi.fn(),
    dropletSave: vi.fn(),
    dropletDelete: vi.fn(),
    dropletCancel: vi.fn(),
    builtinsRestore: vi.fn(),
    reveal: vi.fn(),
  },
}));

vi.mock("../../components/fileDrop", () => ({
  watchFileDrop: (handler: (paths: string[], zone: string | null) => void) => {
    h.handlers.set(
      "test-drop",
      new Set([
        (p) => {
          const { paths, zone } = p as { paths: string[]; zone: string | null };
          handler(paths, zone);
        },
      ]),
    );
    return null;
  },
}));

vi.mock("../../components/ViewHeader", () => ({ ViewHeader: () => null }));
vi.mock("../../components/ViewFooter", () => ({
  ViewFooter: ({ children }: { children?: unknown }) => <footer>{children as never}</footer>,
}));

import { api } from "../../bridge/api";
import { NoticeHost } from "../../components/notices";
import { setLanguage } from "../../texts";
import DropletsView from ".";
import { newDroplet } from "./droplets";

const mocked = api as unknown as Record<string, ReturnType<typeof vi.fn>>;
const web = { ...newDroplet(), id: "web-image", name: "Web Image", builtin: true };
const zip = {
  ...newDroplet(),
  id: "zip",
  name: "ZIP Creator",
  accepts: "any",
  steps: [{ type: "zip", name: "Archive" }],
  builtin: true,
};

beforeEach(() => {
  setLanguage("en");
  for (const f of Object.values(mocked)) f.mockReset();
  mocked.droplets.mockResolvedValue([web, zip]);
  mocked.builtinsHidden.mockResolvedValue([1, 0]);
  mocked.reveal.mockResolvedValue(null);
});
afterEach(() => cleanup());

describe("droplets view", () => {
  it("runs files dropped on a card once, shows progress and the result with savings and skipped files", async () => {
    render(
      <NoticeHost>
        <DropletsView />
      </NoticeHost>,
    );
    await screen.findByText("Web Image");
    expect(screen.getByText("Restore 1 built-in droplet")).toBeTruthy();

    act(() => h.emit("test-drop", { paths: ["/a.png"], zone: "window" }));
    await screen.findByText("Drop the files onto a droplet card.");
    expect(mocked.dropletRun).not.toHaveBeenCalled();

    let finish: (v: unknown) => void = () => {};
    mocked.dropletRun.mockReturnValue(new Promise((r) => (finish = r)));
    act(() => h.emit("test-drop", { paths: ["/a.png", "/b.png", "/c.txt"], zone: "droplet-web-image" }));
    act(() => h.emit("test-drop", { paths: ["/d.png"], zone: "droplet-zip" })); // another run is under way
    expect(mocked.dropletRun).toHaveBeenCalledTimes(1);
    expect(mocked.dropletRun).toHaveBeenCalledWith("web-image", ["/a.png", "/b.png", "/c.txt"]);
    await screen.findByText("0/3");
    screen.getByText("Working…");
    expect((screen.getByRole("button", { name: "Choose files…" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => h.emit("droplet-progress", { done: 2, total: 3, current: "/b.png" }));
    await screen.findByText("2/3");

    await act(async () =>
      finish({
        outputDir: "/out",
        outputs: [
          { path: "/out/a.webp", bytes: 1024, source: "/a.png" },
          { path: "/out/b.webp", bytes: 1024, source: "/b.png" },
        ],
        errors: [],
        skipped: ["/c.txt"],
        bytesBefore: 8192,
        bytesAfter: 2048,
        cancelled: false,
      }),
    );
    await screen.findByText(/Web Image: 2 files created/);
    expect(screen.getByRole("region", { name: "Result" }).querySelector(".report-title")?.textContent).toBe(
      "Web Image: 2 files created 8.0 KB → 2.0 KB \u221275%",
    );
    screen.getByText(/Skipped \(not supported by this droplet\): c\.txt/);
    fireEvent.click(screen.getByRole("button", { name: "Show" }));
    expect(mocked.reveal).toHaveBeenCalledWith("/out/a.webp");
  });

  it("saves what the steps take and keeps the editor open with the native refusal", async () => {
    render(
      <NoticeHost>
        <DropletsView />
      </NoticeHost>,
    );
    fireEvent.click(await screen.findByRole("button", { name: /New droplet/ }));
    await screen.findByRole("dialog", { name: "New droplet" });
    fireEvent.change(screen.getByRole("combobox", { name: "+ Add step…" }), { target: { value: "cleanText" } });
    mocked.dropletSave.mockRejectedValue(new Error("Image and text steps can't be mixed."));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Image and text steps can't be mixed.");
    expect(mocked.dropletSave.mock.calls[0][0]).toMatchObject({ accepts: "text", id: "" });
    expect(screen.getByRole("dialog")).toBeTruthy();
  });
});

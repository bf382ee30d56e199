// A recording stand-in for the page around the item actions, for their tests.
import { vi } from "vitest";
import type { ActionTools, ClipItem, Notice } from "./actionTypes";

export function item(over: Partial<ClipItem> & { id: number; kind: ClipItem["kind"] }): ClipItem {
  return {
    createdAt: 0,
    usedAt: 0,
    title: null,
    preview: "",
    text: null,
    html: null,
    hasHtml: false,
    files: [],
    image: null,
    sourceApp: null,
    charCount: 0,
    pinned: false,
    favorite: false,
    collections: [],
    ...over,
  };
}

export function image(id: number, width: number): ClipItem {
  return item({
    id,
    kind: "image",
    image: { path: `/img/${id}.png`, thumb: `/img/${id}.webp`, width, height: 100, bytes: 1000, hash: "" },
  });
}

const fill = (t: string, v?: Record<string, string | number>) =>
  t.replace(/\{(\w+)\}/g, (m, k: string) => (v && k in v ? String(v[k]) : m));

export function fakeTools(answers: Record<string, unknown> = {}) {
  const calls: [string, ...unknown[]][] = [];
  const notices: Notice[] = [];
  const api = new Proxy(
    {},
    {
      get:
        (_t, name: string) =>
        (...args: unknown[]) => {
          calls.push([name, ...args]);
          const answer = answers[name];
          if (answer instanceof Error) return Promise.reject(answer.message);
          return Promise.resolve(typeof answer === "function" ? answer(...args) : (answer ?? null));
        },
    },
  ) as ActionTools["api"];
  const tools = {
    api,
    notify: (n: Notice) => notices.push(n),
    handleOutcome: vi.fn(),
    errorText: (e: unknown) => String(e),
    tr: fill,
    trPlural: (n: number, one: string, other: string, v?: Record<string, string | number>) =>
      fill(n === 1 ? one : other, { n, ...v }),
    formatBytes: (n: number) => `${n} B`,
    confirm: vi.fn(async () => true),
    pickFolder: vi.fn(async (): Promise<string | null> => "/out"),
    pickSavePath: vi.fn(async (): Promise<string | null> => "/out/file"),
    baseName: (p: string) => p.slice(p.lastIndexOf("/") + 1),
    modKey: "Ctrl",
    shiftKey: "Shift",
    go: vi.fn(),
    openDialog: vi.fn(),
    clearSelection: vi.fn(),
  };
  return { tools, calls, notices };
}

import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../../texts";

const shell = vi.hoisted(() => ({ sizes: [] as string[], collapsed: 0 }));
vi.mock("../../bridge/api", () => {
  const api = {
    settings: async () => ({ language: "en", theme: "light" }),
    islandSetSize: async (w: number, h: number) => void shell.sizes.push(`${w}x${h}`),
    islandCollapsed: async () => void shell.collapsed++,
  };
  // Whatever else the page asks for answers empty.
  return { api: new Proxy(api, { get: (t, k: string) => (t as Record<string, unknown>)[k] ?? (async () => []) }) };
});
vi.mock("../../app/MainApp", () => ({ MainApp: () => <p>full interface</p> }));

import { Root } from "../../app/Root";

afterEach(() => {
  cleanup();
  setLanguage("en");
  shell.sizes.length = 0;
  shell.collapsed = 0;
  vi.useRealTimers();
});

describe("island page", () => {
  it("stays open with the full interface when the language changes inside it", async () => {
    vi.useFakeTimers();
    const { container } = render(<Root label="island" />);
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    // Outside the shell the page hears its events on the window.
    act(() => void window.dispatchEvent(new CustomEvent("vorlix:island-open-app")));
    expect(container.textContent).toContain("full interface");

    act(() => setLanguage("de"));
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(container.textContent).toContain("full interface");
    expect(container.querySelector("[data-state]")?.getAttribute("data-state")).toBe("app");
    // Nothing asked for the idle size or folded the island up.
    expect(shell.sizes).toEqual([]);
    expect(shell.collapsed).toBe(0);
  });
});

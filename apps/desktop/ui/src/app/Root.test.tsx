import { act, cleanup, render, waitFor } from "@testing-library/preact";
import { useEffect, useState } from "preact/hooks";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getLanguage, setLanguage } from "../texts";

const shell = vi.hoisted(() => ({ pageReady: vi.fn(), settings: vi.fn(), log: [] as string[] }));

vi.mock("../bridge", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../bridge")>()),
  pageReady: () => {
    shell.log.push("ready");
    shell.pageReady();
  },
}));
vi.mock("../bridge/api", () => ({ api: { settings: () => shell.settings() } }));
vi.mock("../views/island", () => ({
  default: function Island() {
    // The page subscribes in its effects; the shell's events may only flow after that.
    useEffect(() => void shell.log.push(`island ${getLanguage()} subscribed`), []);
    return <p>island page</p>;
  },
}));
vi.mock("../views/peek", () => ({ default: () => <p>peek page</p> }));
vi.mock("./MainApp", () => ({
  MainApp: function Main() {
    // State that must start over when the page is rebuilt.
    const [clicks, setClicks] = useState(0);
    return <button onClick={() => setClicks(clicks + 1)}>main {clicks}</button>;
  },
}));

import { Root } from "./Root";

afterEach(() => {
  cleanup();
  setLanguage("en");
  shell.pageReady.mockReset();
  shell.settings.mockReset();
  shell.log.length = 0;
});

describe("Root", () => {
  it.each([
    ["island", "island page"],
    ["peek", "peek page"],
    ["main", "main 0"],
  ] as const)("mounts the %s window's page", async (label, text) => {
    shell.settings.mockResolvedValue({ language: "en" });
    const { container } = render(<Root label={label} />);
    await waitFor(() => expect(container.textContent).toBe(text));
  });

  it("a language change builds the page afresh", async () => {
    shell.settings.mockResolvedValue({ language: "en" });
    const { getByRole } = render(<Root label="main" />);
    await waitFor(() => expect(shell.pageReady).toHaveBeenCalled());
    act(() => getByRole("button").click());
    expect(getByRole("button").textContent).toBe("main 1");
    act(() => setLanguage("de"));
    expect(getByRole("button").textContent).toBe("main 0");
  });

  it("builds the page in the settings' language, then holds no more of the shell's events", async () => {
    let answer: (value: { language: string }) => void = () => {};
    shell.settings.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    render(<Root label="island" />);
    expect(shell.pageReady).not.toHaveBeenCalled();
    answer({ language: "de" });
    await waitFor(() => expect(shell.pageReady).toHaveBeenCalledTimes(1));
    // Built once, in German, and subscribed before the shell was told the page is ready.
    expect(shell.log).toEqual(["island de subscribed", "ready"]);
  });

  it("says the page is ready when the settings cannot be read", async () => {
    shell.settings.mockRejectedValue(new Error("no database"));
    render(<Root label="peek" />);
    await waitFor(() => expect(shell.pageReady).toHaveBeenCalledTimes(1));
    expect(getLanguage()).toBe("en");
  });
});

import { act, cleanup, render } from "@testing-library/preact";
import { useState } from "preact/hooks";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../texts";

vi.mock("../views/island", () => ({ default: () => <p>island page</p> }));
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
});

describe("Root", () => {
  it.each([
    ["island", "island page"],
    ["peek", "peek page"],
    ["main", "main 0"],
  ] as const)("mounts the %s window's page", (label, text) => {
    expect(render(<Root label={label} />).container.textContent).toBe(text);
  });

  it("a language change builds the page afresh", () => {
    const { getByRole } = render(<Root label="main" />);
    act(() => getByRole("button").click());
    expect(getByRole("button").textContent).toBe("main 1");
    act(() => setLanguage("de"));
    expect(getByRole("button").textContent).toBe("main 0");
  });
});

import { describe, expect, it } from "vitest";
import { acceleratorFromKey } from "./accelerator";

const key = (code: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}) => ({
  code,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe("acceleratorFromKey", () => {
  it.each([
    [key("KeyV", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+V"],
    [key("Space", { metaKey: true, altKey: true }), "Super+Alt+Space"],
    [key("Digit1", { altKey: true }), "Alt+1"],
    [key("F12", { ctrlKey: true }), "Ctrl+F12"],
    [key("Period", { ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }), "Ctrl+Super+Alt+Shift+Period"],
    [key("BracketLeft", { ctrlKey: true }), "Ctrl+BracketLeft"],
    // no modifier, Shift alone, or a key a shortcut cannot use
    [key("KeyA"), null],
    [key("KeyA", { shiftKey: true }), null],
    [key("ControlLeft", { ctrlKey: true }), null],
    [key("Enter", { ctrlKey: true }), null],
    [key("ArrowUp", { altKey: true }), null],
    [key("Numpad1", { ctrlKey: true }), null],
  ])("%o -> %s", (event, expected) => {
    expect(acceleratorFromKey(event)).toBe(expected);
  });
});

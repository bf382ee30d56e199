import { describe, expect, it } from "vitest";
import { afterCopyChanges, afterCopyValue, withExcluded, withoutExcluded } from "./sections";

describe("after-copy choice", () => {
  it("shows off while the peek is off, else its style", () => {
    expect(afterCopyValue(false, "card")).toBe("off");
    expect(afterCopyValue(true, "card")).toBe("card");
    expect(afterCopyValue(true, "glass")).toBe("glass");
    expect(afterCopyValue(true, "odd")).toBe("glass");
  });
  it("off keeps the stored style; a style turns the peek on", () => {
    expect(afterCopyChanges("off")).toEqual({ peekOnCopy: false });
    expect(afterCopyChanges("card")).toEqual({ peekOnCopy: true, peekStyle: "card" });
  });
});

describe("excluded applications", () => {
  it("appends a trimmed new entry and refuses blanks and exact duplicates", () => {
    expect(withExcluded(["a"], "  org.b  ")).toEqual(["a", "org.b"]);
    expect(withExcluded(["a"], "   ")).toBeNull();
    expect(withExcluded(["org.b"], "org.b")).toBeNull();
    expect(withExcluded(["org.b"], "Org.B")).toEqual(["org.b", "Org.B"]);
  });
  it("removes every equal entry", () => {
    expect(withoutExcluded(["a", "b", "a"], "a")).toEqual(["b"]);
  });
});

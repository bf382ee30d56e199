import { describe, expect, it } from "vitest";
import { placeholderNames, previewSnippet, renderSnippet } from "./placeholders";

describe("placeholderNames", () => {
  it("finds each name once, in order, ignoring blanks and over-long or braced names", () => {
    expect(placeholderNames("Hi {{ name }}, {{city}} and {{name}}; {{}} {{" + "x".repeat(41) + "}} {{a{b}}")).toEqual([
      "name",
      "city",
    ]);
  });
});

describe("renderSnippet", () => {
  it.each([
    ["Hello {{ name }}, {{name}}!", { name: "Ann" }, "Hello Ann, Ann!"],
    ["Dear {{title}} {{name}}", { name: "Ann" }, "Dear {{title}} Ann"],
    ["Dear {{title}} {{name}}", { title: "", name: "Ann" }, "Dear  Ann"],
    ["Total: {{sum", { sum: "1" }, "Total: {{sum"],
    ["{{a}}", { a: "{{b}}", b: "x" }, "{{b}}"],
    ["{{}}", {}, "{{}}"],
    ["{{toString}}", {}, "{{toString}}"],
    ["", {}, ""],
  ])("%j with %j", (body, values, out) => expect(renderSnippet(body, values)).toBe(out));
});

describe("previewSnippet", () => {
  it.each([
    ["Hello {{ name }}, see you {{day}}.", { name: "", day: "" }, "Hello {{ name }}, see you {{day}}."],
    ["Hello {{ name }}, see you {{day}}.", { name: "Ann", day: "" }, "Hello Ann, see you {{day}}."],
    ["{{a}} and {{ a }}", { a: " " }, "  and  "],
  ])("%j with %j", (body, values, out) => expect(previewSnippet(body, values)).toBe(out));
});

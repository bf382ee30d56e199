import { describe, expect, it } from "vitest";
import { setLanguage } from "../../texts";
import { acceptsFromSteps, dropletForZone, dropletStepLabel, newDroplet, type DropletStep } from "./droplets";

setLanguage("en");

describe("droplet step chips", () => {
  it.each<[DropletStep, string]>([
    [{ type: "resize", maxWidth: 1600, maxHeight: 900 }, "Max 1600×900"],
    [{ type: "convert", format: "jpeg" }, "→ JPG"],
    [{ type: "convert", format: "webp" }, "→ WEBP"],
    [{ type: "compress", quality: 80, targetKb: null }, "Quality 80"],
    [{ type: "compress", quality: 70, targetKb: 300 }, "Quality ≤70, ≤300 KB"],
    [{ type: "rotate", degrees: 270 }, "Rotate 270°"],
    [{ type: "zip", name: "Archive" }, "Archive.zip"],
  ])("%j", (step, label) => {
    expect(dropletStepLabel(step)).toBe(label);
  });
});

describe("accepts from steps", () => {
  const s = (...types: string[]) => types.map((type) => ({ type }));
  it.each([
    [s("rename"), "any"],
    [s(), "any"],
    [s("resize", "zip"), "images"],
    [s("pdf"), "images"],
    [s("resize", "cleanText"), "text"],
  ])("%j -> %s", (steps, accepts) => {
    expect(acceptsFromSteps(steps)).toBe(accepts);
  });
});

describe("drop zones", () => {
  const list = [{ ...newDroplet(), id: "web-image" }];
  it("finds only listed droplets", () => {
    expect(dropletForZone("droplet-web-image", list)?.id).toBe("web-image");
    expect(dropletForZone("droplet-gone", list)).toBeNull();
    expect(dropletForZone("window", list)).toBeNull();
    expect(dropletForZone(null, list)).toBeNull();
  });
});

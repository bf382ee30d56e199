import { describe, expect, it } from "vitest";
import type { Settings } from "../../bridge/types";
import { createSettingsSaver } from "./saveQueue";

const base = { island: false, hideOnBlur: false, opacity: 90 } as unknown as Settings;

function fakeNative() {
  let stored = { ...base };
  const sent: Settings[] = [];
  const pending: Array<() => void> = [];
  const send = (record: Settings) => {
    sent.push(record);
    return new Promise<Settings>((resolve, reject) => {
      pending.push(() => {
        if (record.opacity < 60) return reject(new Error("opacity out of range"));
        stored = { ...record };
        resolve(stored);
      });
    });
  };
  const answerNext = async () => {
    for (let i = 0; i < 10 && pending.length === 0; i++) await Promise.resolve();
    pending.shift()?.();
  };
  return { send, sent, answerNext, stored: () => stored };
}

describe("createSettingsSaver", () => {
  it("keeps two quick changes: the second is sent only after the first is stored, on top of it", async () => {
    const native = fakeNative();
    const saver = createSettingsSaver(native.send);
    saver.observe(base);
    const first = saver.save({ island: true });
    const second = saver.save({ hideOnBlur: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(native.sent).toHaveLength(1);
    await native.answerNext();
    await first;
    await native.answerNext();
    await second;
    expect(native.sent[1]).toMatchObject({ island: true, hideOnBlur: true });
    expect(native.stored()).toMatchObject({ island: true, hideOnBlur: true });
  });

  it("goes on after a refused save, which leaves the record as it was", async () => {
    const native = fakeNative();
    const saver = createSettingsSaver(native.send);
    saver.observe(base);
    const bad = saver.save({ opacity: 10 });
    const good = saver.save({ island: true });
    await native.answerNext();
    await expect(bad).rejects.toThrow("opacity out of range");
    await native.answerNext();
    await expect(good).resolves.toMatchObject({ island: true, opacity: 90 });
  });

  it("lays changes over a record that arrived from elsewhere", async () => {
    const native = fakeNative();
    const saver = createSettingsSaver(native.send);
    saver.observe(base);
    saver.observe({ ...base, opacity: 70 });
    const done = saver.save({ island: true });
    await native.answerNext();
    await expect(done).resolves.toMatchObject({ island: true, opacity: 70 });
  });

  it("refuses a change before any record is known", async () => {
    const saver = createSettingsSaver(fakeNative().send);
    await expect(saver.save({ island: true })).rejects.toThrow("not loaded");
  });
});

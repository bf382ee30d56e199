#!/usr/bin/env node
// The clipboard view in Chromium against the harness with 100,000 seeded items: the time from a
// keystroke in the search field to the rendered list (median of 50 keystrokes), the part of it
// after the 70 ms typing pause (request to rendered list), and the frame times while the
// 400-row list scrolls. Each figure is printed beside its target.
//
// Needs the harness (VORLIX_HARNESS, default build/release, else build/debug) and the end-to-end
// suite's npm packages (tests/e2e/node_modules).
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = await import(path.join(root, 'tests/e2e/node_modules/playwright-core/index.mjs'));
const harnessBinary =
  process.env.VORLIX_HARNESS ??
  ['release', 'debug'].map((p) => path.join(root, `build/${p}/apps/desktop/harness/vorlix-harness`)).find(existsSync);
if (!harnessBinary) throw new Error('vorlix-harness is not built');

const ITEMS = 100_000;
const KEYSTROKES = 50;

const child = spawn(harnessBinary, [], { stdio: ['pipe', 'pipe', 'inherit'], env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
const info = JSON.parse(await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', resolve)));
const control = (name, args = {}) =>
  fetch(`${info.url}/control/${name}`, {
    method: 'POST',
    headers: { authorization: `Bearer ${info.token}`, 'content-type': 'application/json' },
    body: JSON.stringify(args),
  }).then((r) => r.json());

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (ms) => `${ms.toFixed(1)} ms`;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await control('reset');
  await control('seed', { count: ITEMS });
  const page = await browser.newPage({ viewport: { width: 920, height: 600 } });
  await page.goto(`${info.url}/?token=${info.token}&window=main`);
  const input = page.getByRole('textbox', { name: 'Search clipboard and commands' });
  await input.waitFor();
  await page.locator('.result-list .item-row').first().waitFor();

  // Words the seeded history holds, typed one key at a time; each key waits for its list.
  const toKeystroke = [];
  const toRequest = [];
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  for (let i = 0; i < KEYSTROKES; i++) {
    const key = i % 5 === 4 ? 'Backspace' : letters[(i * 7) % 26];
    await page.evaluate(() => {
      performance.clearMarks();
      window.__rendered = new Promise((resolve) => {
        let pressed = 0;
        document.addEventListener('keydown', (e) => (pressed = e.timeStamp), { once: true, capture: true });
        new PerformanceObserver((list, obs) => {
          if (!list.getEntriesByName('vorlix:list-rendered').length) return;
          obs.disconnect();
          const request = performance.getEntriesByName('vorlix:list-request').at(-1);
          // Taken once the browser has painted the rendered list.
          requestAnimationFrame(() =>
            setTimeout(() => {
              const now = performance.now();
              resolve([now - pressed, now - (request ? request.startTime : pressed)]);
            }),
          );
        }).observe({ type: 'mark' });
      });
    });
    await input.press(key);
    const [total, after] = await page.evaluate(() => window.__rendered);
    toKeystroke.push(total);
    toRequest.push(after);
  }
  await input.fill('');
  await page.locator('.result-list .item-row').nth(50).waitFor();

  // Frame times while the list scrolls from top to bottom and back.
  const frames = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const list = document.querySelector('.result-list');
        const times = [];
        let last = performance.now();
        let step = 0;
        const tick = (now) => {
          times.push(now - last);
          last = now;
          list.scrollTop += step < 60 ? 180 : -180;
          if (++step < 120) requestAnimationFrame(tick);
          else resolve(times.slice(1));
        };
        requestAnimationFrame(tick);
      }),
  );
  // A frame counts as late when it took longer than one 60 Hz refresh plus a little jitter.
  const over = frames.filter((t) => t > 17.5).length;
  console.log(`keystroke to rendered list at ${ITEMS} items: ${fmt(median(toKeystroke))} median (includes the 70 ms typing pause; reference: pause + target)`);
  console.log(`request to rendered list at ${ITEMS} items: ${fmt(median(toRequest))} median (target < 50 ms)`);
  console.log(`scrolling the 400-row list: ${fmt(median(frames))} median frame, ${fmt(Math.max(...frames))} worst, ${over} of ${frames.length} frames late (target: frames within 16.7 ms)`);
} finally {
  await browser.close();
  child.stdin.end();
}

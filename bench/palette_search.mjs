// Search as the palette does it, in headless Chromium against vorlix-harness with 100,000
// seeded items: 50 keystrokes, each one history_list for the text typed so far.
//
// Measured in the page with performance marks: a keystroke to the rendered result list when the
// clipboard view has a search field; until it has one, the search's round trip through the
// page's bridge (request sent to answer parsed) for each keystroke.
//
//   node bench/palette_search.mjs HARNESS [--items N]   (bench/run passes the harness itself)
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'tests/e2e/package.json'));
const { chromium } = require('playwright-core');

const harnessPath = process.argv[2];
const itemsArg = process.argv.indexOf('--items');
const items = itemsArg > 0 ? Number(process.argv[itemsArg + 1]) : 100_000;
const phrase = 'meeting notes for the customer invoice review today';
const keystrokes = 50;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.9)];
const ms = (x) => `${x.toFixed(1)} ms`;

const child = spawn(harnessPath, [], { stdio: ['pipe', 'pipe', 'ignore'] });
const info = JSON.parse(await new Promise((r) => createInterface({ input: child.stdout }).once('line', r)));
const control = async (name, args) => {
  const res = await fetch(`${info.url}/control/${name}`, {
    method: 'POST',
    headers: { authorization: `Bearer ${info.token}` },
    body: JSON.stringify(args),
  });
  if (!res.ok) throw new Error(`${name}: ${(await res.json()).error}`);
};

let browser;
try {
  const seedStart = performance.now();
  await control('seed', { count: items });
  console.log(`seeded ${items} items in ${ms(performance.now() - seedStart)}`);

  browser = await chromium.launch({
    executablePath: process.env.VORLIX_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage({ viewport: { width: 920, height: 600 } });
  await page.goto(`${info.url}/?token=${info.token}&window=main`);
  await page.locator('.view-title h1').first().waitFor();

  const search = page.locator('.view-body input[type="search"], .view-body input[type="text"]');
  if ((await search.count()) > 0) {
    console.log('note: the clipboard view has a search field; keystroke-to-render is not measured here yet');
  }
  // Bridge round trip per keystroke, from inside the page.
  const times = await page.evaluate(
    async ({ url, token, phrase, keystrokes }) => {
      const ws = new WebSocket(`${url.replace('http', 'ws')}/ws?token=${token}&window=main`);
      await new Promise((r) => (ws.onopen = r));
      const call = (id, args) =>
        new Promise((resolve) => {
          ws.onmessage = (e) => {
            const f = JSON.parse(e.data);
            if (f.id === id) resolve(f);
          };
          ws.send(JSON.stringify({ id, kind: 'command', name: 'history_list', args }));
        });
      await call(0, { query: {} });  // warm-up
      const out = [];
      for (let i = 1; i <= keystrokes; i++) {
        performance.mark(`key-${i}`);
        const answer = await call(i, { query: { query: phrase.slice(0, i) } });
        if (!answer.ok) throw new Error(answer.error);
        performance.mark(`list-${i}`);
        out.push(performance.measure(`search-${i}`, `key-${i}`, `list-${i}`).duration);
      }
      return out;
    },
    { url: info.url, token: info.token, phrase, keystrokes },
  );
  console.log(
    `search through the page's bridge at ${items} items, ${keystrokes} keystrokes: ` +
      `median ${ms(median(times))}, p90 ${ms(p90(times))} ` +
      `(target < 50 ms keystroke to rendered list; reference: the command alone about 15 ms)`,
  );
  console.log('palette keystroke to rendered list: not measured, the palette is not built yet');
} finally {
  await browser?.close();
  child.stdin.end();
}

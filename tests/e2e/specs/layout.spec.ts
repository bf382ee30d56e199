// What a person sees of the page's layout: pictures fitted into the preview, headers and footers
// at the smallest window, settings sections, file names that try to turn text around, and the
// island's own footer and settings.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { writePng } from '../support/png';
import type { Locator, Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const h = useHarness();

const MIN = { width: 720, height: 440 };

function tempDir(): string {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-e2e-'));
}

// Marks the welcome finished and sets the language, then opens the main page.
async function openMain(page: Page, language: 'en' | 'de' = 'en') {
  await page.goto(h.pageUrl('island'));
  const s = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...s, onboarded: true, language } });
  await openWindow(page, h);
}

// Presses a view key until that view's title shows (the page may take its keys up a moment after
// its first view).
async function goTo(page: Page, key: string, title: string, scope: Page | Locator = page) {
  await expect(async () => {
    await page.keyboard.press(key);
    await expect(scope.locator('.view-title h1').first()).toHaveText(title, { timeout: 1000 });
  }).toPass({ timeout: 10_000 });
}

// The island page holding the application. The event is sent until the page shows it has it: a
// page that has just loaded may not be listening yet.
async function openIslandApp(page: Page): Promise<Locator> {
  const app = page.locator('.island-app');
  await expect.poll(async () => {
    await h.control('emit', { window: 'island', event: 'island-open-app' });
    return app.locator('.view-title h1').first().isVisible();
  }).toBe(true);
  return app;
}

type Box = { x: number; y: number; width: number; height: number };
const box = async (l: Locator): Promise<Box> => (await l.boundingBox())!;
const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;

test.beforeEach(async () => {
  await h.control('reset');
});

test('a picture of any shape is scaled into the preview box, which does not scroll', async ({ page }) => {
  // A 3000 × 2000 picture is decoded and shown at two window sizes: slow on a loaded machine.
  test.setTimeout(120_000);
  const dir = tempDir();
  const shapes: [number, number][] = [[3000, 2000], [400, 1200], [60, 40]];
  for (const [w, ht] of shapes) {
    writePng(path.join(dir, `${w}x${ht}.png`), w, ht, (rgb, y) => rgb.fill(y & 255), 1);
    await h.control('copy', { pngFile: path.join(dir, `${w}x${ht}.png`) });
  }
  for (const size of [{ width: 1200, height: 800 }, MIN]) {
    await page.setViewportSize(size);
    await openMain(page);
    // The newest copy is first: walk the list from the last shape back to the first.
    for (const [i, [w, ht]] of [...shapes].reverse().entries()) {
      await page.locator('.result-list .item-row').nth(i).click();
      const frame = page.locator('.preview-box');
      const img = frame.locator('img');
      await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth)).toBe(w);
      const scrolls = await frame.evaluate((e) => e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1);
      expect(scrolls, `${w}×${ht} at ${size.width}×${size.height}`).toBe(false);
      // The drawn picture (object-fit keeps its shape) lies inside the box.
      const drawn = await img.evaluate((e: HTMLImageElement) => {
        const r = e.getBoundingClientRect();
        const scale = Math.min(r.width / e.naturalWidth, r.height / e.naturalHeight, Infinity);
        const dw = e.naturalWidth * scale, dh = e.naturalHeight * scale;
        return { x: r.x + (r.width - dw) / 2, y: r.y + (r.height - dh) / 2, width: dw, height: dh };
      });
      expect(drawn.height, `${w}×${ht}`).toBeGreaterThan(20);
      expect(inside(drawn, await box(frame)), `${w}×${ht} at ${size.width}×${size.height}`).toBe(true);
      // Nothing below runs into the suggestions.
      const details = await box(page.locator('.preview-details'));
      const heading = await box(page.locator('.suggested .section-heading'));
      expect(details.y + details.height, `${w}×${ht} at ${size.width}×${size.height}`).toBeLessThanOrEqual(heading.y);
    }
  }
});

test('at the smallest window in German every view keeps its title and all eight view buttons', async ({ page }) => {
  test.setTimeout(90_000);
  await h.control('copy', { text: 'some text' });
  await page.setViewportSize(MIN);
  await openMain(page, 'de');
  const buttons = page.locator('.view-nav .icon-btn');
  await expect(buttons).toHaveCount(8);
  for (let v = 0; v < 8; v++) {
    await buttons.nth(v).click();
    await expect(buttons.nth(v)).toHaveClass(/is-active/);
    const header = await box(page.locator('.view-header'));
    for (let i = 0; i < 8; i++) expect(inside(await box(buttons.nth(i)), header), `view ${v + 1}: button ${i + 1}`).toBe(true);
    const nav = await box(page.locator('.view-nav'));
    const title = page.locator('.view-title:not(.visually-hidden) h1');
    if (await title.count()) {
      const t = await box(title);
      expect(t.width, `view ${v + 1}: title`).toBeGreaterThan(30);
      expect(t.x + t.width, `view ${v + 1}: title`).toBeLessThanOrEqual(nav.x);
    }
    const sub = page.locator('.view-sub');
    if (await sub.count()) {
      const s = await box(sub);
      expect(s.x + s.width, `view ${v + 1}: subtitle`).toBeLessThanOrEqual(nav.x);
    }
  }
});

// Each key hint of a footer is either shown whole inside the footer or not at all. Every frame the
// page draws wraps the hints whole; the boxes are read in one go, in one frame, once the footer has
// its toggles (the settings are in) and nothing moves: the panel opens by scaling in from 98.5 %,
// and a strip read before the end of that and a hint read after it (several round trips later on a
// loaded machine) disagree by a few pixels.
async function expectWholeHints(page: Page, scope: Locator, what: string) {
  await expect(scope.locator('.footer-toggles')).toBeVisible();
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  const hints = await scope.locator('.footer-hints').evaluate((strip) => {
    const s = strip.getBoundingClientRect();
    return [...strip.querySelectorAll<HTMLElement>('.footer-hint')].map((e) => {
      const b = e.getBoundingClientRect();
      return {
        label: e.innerText,
        visible: b.top < s.bottom - 0.5 && b.bottom > s.top + 0.5,
        inside: b.left >= s.left - 0.5 && b.top >= s.top - 0.5 && b.right <= s.right + 0.5 && b.bottom <= s.bottom + 0.5,
        squeezed: e.scrollWidth > e.clientWidth + 1,
      };
    });
  });
  expect(hints.length, what).toBeGreaterThan(0);
  const shown = hints.filter((hint) => hint.visible);
  expect(shown.length, what).toBeGreaterThan(0);
  for (const hint of shown) {
    expect(hint.inside, `${what}: "${hint.label}" is cut`).toBe(true);
    expect(hint.squeezed, `${what}: "${hint.label}" is squeezed`).toBe(false);
  }
}

test('footer hints are shown whole or not at all, in the window and in the island', async ({ page }) => {
  test.setTimeout(90_000);
  await h.control('copy', { text: 'some text' });
  for (const width of [1200, 900, MIN.width]) {
    await page.setViewportSize({ width, height: 600 });
    await openMain(page, 'de');
    await expectWholeHints(page, page.locator('.view-footer'), `main at ${width}`);
  }

  await page.setViewportSize({ width: 760, height: 520 });
  await page.goto(h.pageUrl('island'));
  const app = await openIslandApp(page);
  await expectWholeHints(page, app.locator('.view-footer'), 'island');
  // The keep-open switch says what it is.
  const keep = app.locator('.footer-keep');
  await expect(keep).toContainText('Fixieren');
  await expect(keep.getByRole('switch', { name: 'Fixieren' })).toBeVisible();
});

test('each settings section opens at its top', async ({ page }) => {
  await page.setViewportSize(MIN);
  await openMain(page);
  await goTo(page, 'Control+,', 'Settings');
  const content = page.locator('.settings-content');
  for (const section of ['General', 'Privacy', 'History', 'About']) {
    await page.locator('.settings-nav button', { hasText: section }).click();
    await expect(page.locator('.settings-nav button[aria-current="true"]')).toHaveText(section);
    expect(await content.evaluate((e) => e.scrollTop), section).toBe(0);
    // Scrolled down before the next section is chosen.
    await content.evaluate((e) => e.scrollTo(0, e.scrollHeight));
  }
});

test('file names holding direction controls are shown isolated, with the controls written out', async ({ page }) => {
  const dir = tempDir();
  const names = ['photo\u202egnp.exe', '\u202edrowssap.txt'];
  for (const n of names) fs.writeFileSync(path.join(dir, n), 'x');
  await h.control('copy', { files: names.map((n) => path.join(dir, n)) });
  await h.control('copy', { files: [path.join(dir, names[0])] });
  await openMain(page);
  const firstRow = page.locator('.result-list .item-row').first();
  await expect(firstRow.locator('.row-title')).toHaveText('photo⟨U+202E⟩gnp.exe');

  await page.locator('.result-list .item-row').nth(1).click();
  const files = page.locator('.preview-file-name');
  await expect(files).toHaveText(['photo⟨U+202E⟩gnp.exe', '⟨U+202E⟩drowssap.txt']);
  // Nothing on the page still carries a control that would turn the text around it.
  const raw = await page.locator('.panel').evaluate((e) => /[\u202a-\u202e\u2066-\u2069]/.test(e.textContent ?? ''));
  expect(raw).toBe(false);
  // Each name is its own island of direction: the folder after it reads left to right.
  expect(await files.first().locator('bdi').count()).toBe(1);
});

test('turning the island off from inside the island brings up the main window', async ({ page }) => {
  await page.goto(h.pageUrl('island'));
  const s = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...s, onboarded: true, language: 'en', island: true } });
  await page.setViewportSize({ width: 760, height: 520 });
  await page.reload();
  const app = await openIslandApp(page);
  await goTo(page, 'Control+,', 'Settings', app);
  await app.getByRole('switch', { name: 'Island at the top of the screen' }).click();
  await expect.poll(async () => (await h.control<{ shell: string[] }>('log')).shell.filter((l) => l === 'island off' || l === 'show_palette'))
    .toEqual(['island off', 'show_palette']);
});

// At the default size and the smallest, in the longer German texts, every view keeps its controls
// at their size and lets what does not fit scroll: a control is never squeezed, its label never
// wraps out of it, and it is never cut off by a box that does not scroll.
test('at the default and the smallest window every view keeps its controls whole and scrolls the rest', async ({ page }) => {
  test.setTimeout(120_000);
  for (const text of ['alpha', 'beta', 'gamma']) await h.control('copy', { text });
  await page.goto(h.pageUrl('island'));
  const ids = (await command(page, h, 'history_list', { query: { limit: 3 } })).map((i: { id: number }) => i.id);
  await command(page, h, 'stack_add', { ids });
  await command(page, h, 'snippet_save', {
    snippet: { id: 0, title: 'Greeting', body: 'Hello', category: '', tags: [], favorite: false, createdAt: 0, updatedAt: 0 },
  });
  for (const size of [{ width: 920, height: 600 }, MIN]) {
    await page.setViewportSize(size);
    await openMain(page, 'de');
    await expectControlsWhole(page, size.width);
  }
});

// Goes through the eight views of the open page and checks their controls.
async function expectControlsWhole(page: Page, width: number) {
  const buttons = page.locator('.view-nav .icon-btn');
  await expect(buttons).toHaveCount(8);
  for (let v = 0; v < 8; v++) {
    await buttons.nth(v).click();
    await expect(buttons.nth(v)).toHaveClass(/is-active/);
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    const faults = await page.locator('.panel').evaluate((panel) => {
      const out: string[] = [];
      const name = (e: Element) => `${e.className} "${(e.textContent ?? '').trim().slice(0, 30) || e.getAttribute('aria-label')}"`;
      const sizes: [string, number][] = [['.btn.btn-sm', 28], ['.btn', 34], ['.icon-btn', 32], ['input.input', 34], ['.select', 34]];
      for (const e of panel.querySelectorAll('.btn, .icon-btn, input.input, .select, .segmented, .pill-toggle, .switch-track')) {
        const r = e.getBoundingClientRect();
        if (r.width === 0 && r.height === 0) continue;
        const height = sizes.find(([sel]) => e.matches(sel))?.[1];
        if (height !== undefined && Math.abs(r.height - height) > 0.5) out.push(`${name(e)} is ${r.height} px high`);
        if (e.matches('.btn') && (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1)) {
          out.push(`${name(e)} holds more than it shows`);
        }
        // Cut off by a box that clips without scrolling?
        for (let a = e.parentElement; a && a !== panel.parentElement; a = a.parentElement) {
          const s = getComputedStyle(a);
          const clips = (o: string) => o === 'hidden' || o === 'clip';
          const box = a.getBoundingClientRect();
          const outX = r.left < box.left - 0.5 || r.right > box.right + 0.5;
          const outY = r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5;
          if ((outX && clips(s.overflowX)) || (outY && clips(s.overflowY))) {
            out.push(`${name(e)} is cut off by ${a.className}`);
            break;
          }
          if (/auto|scroll/.test(s.overflowY + s.overflowX)) break;
        }
      }
      return out;
    });
    expect(faults, `view ${v + 1} at ${width}`).toEqual([]);
  }
}

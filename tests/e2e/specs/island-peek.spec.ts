// The island and peek pages reacting to the events the native side sends them.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { readPng, type Pixels } from '../support/png';
import { contrast } from '../../../apps/desktop/ui/src/style/contrast';
import type { Locator, Page } from '@playwright/test';

const h = useHarness();

test.beforeEach(async () => {
  await h.control('reset');
  await h.control('copy', { text: 'first copy' });
  await h.control('copy', { text: 'second copy' });
});

const shell = (page: Page) => page.locator('.island-shell');

// Sends an event until the page shows it has it: a page that has just loaded may not have its
// connection yet, and the native side drops events for a window that is not listening.
async function emitUntil(page: Page, window: string, event: string, payload: unknown, shown: () => Promise<boolean>) {
  await expect
    .poll(async () => {
      await h.control('emit', { window, event, payload });
      return shown();
    })
    .toBe(true);
}

async function latestId(page: Page): Promise<number> {
  const items = await command(page, h, 'history_list', { query: { limit: 1 } });
  return items[0].id;
}

test('the island shows a copy, opens on hover, holds the application and folds up', async ({ page, problems }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await openWindow(page, h, 'island');
  await expect(shell(page)).toHaveAttribute('data-state', 'idle');
  await expect(shell(page)).toHaveCSS('width', '168px');

  const id = await latestId(page);
  await emitUntil(page, 'island', 'island-copied', id, async () => (await shell(page).getAttribute('data-state')) === 'copied');
  await expect(shell(page).getByText('second copy')).toBeVisible();
  await expect(shell(page)).toHaveAttribute('data-state', 'idle', { timeout: 4000 });

  await h.control('emit', { window: 'island', event: 'island-hover', payload: true });
  await expect(shell(page)).toHaveAttribute('data-state', 'open');
  await expect(page.locator('.island-paste')).toHaveCount(2);
  await h.control('emit', { window: 'island', event: 'island-hover', payload: false });
  await expect(shell(page)).toHaveAttribute('data-state', 'idle');

  await h.control('emit', { window: 'island', event: 'island-open-app' });
  await expect(shell(page)).toHaveAttribute('data-state', 'app');
  await expect(page.locator('.island-app .view-title h1').first()).toBeVisible();
  await h.control('emit', { window: 'island', event: 'island-hover', payload: true });
  await expect(shell(page)).toHaveAttribute('data-state', 'app');
  await h.control('emit', { window: 'island', event: 'island-collapse' });
  await expect(shell(page)).toHaveAttribute('data-state', 'idle');
  expect(problems.errors).toEqual([]);
});

test('a paste from the open island goes through and the island goes idle', async ({ page }) => {
  await openWindow(page, h, 'island');
  await emitUntil(page, 'island', 'island-hover', true, async () => (await shell(page).getAttribute('data-state')) === 'open');
  await page.locator('.island-paste', { hasText: 'first copy' }).click();
  await expect(shell(page)).toHaveAttribute('data-state', 'idle');
  const log = await h.control<{ platform: string[] }>('log');
  expect(log.platform).toContain('keys Control+V');
});

test('the peek shows the copied item and then the paste list, whose first row is not clickable', async ({ page, problems }) => {
  await page.setViewportSize({ width: 560, height: 420 });
  await openWindow(page, h, 'peek');
  const id = await latestId(page);
  await emitUntil(page, 'peek', 'peek-item', id, () => page.getByText('Copied · Text').isVisible());
  await expect(page.locator('html')).toHaveClass(/glass/);
  await expect(page.locator('.peek-before-item', { hasText: 'first copy' })).toBeVisible();

  await h.control('emit', { window: 'peek', event: 'peek-pasted' });
  await expect(page.getByText('Pasted – or pick another')).toBeVisible();
  const rows = page.locator('.peek-list-row');
  await expect(rows).toHaveCount(2);
  await expect(rows.first()).toBeDisabled();
  await expect(rows.nth(1)).toBeEnabled();
  await expect(page.locator('html')).not.toHaveClass(/glass/);
  expect(problems.errors).toEqual([]);
});

// The strongest contrast between the pixels in a box and a colour: for text and lines, the inside
// of a stroke, past the edges the renderer blends.
async function strongest(shot: Pixels, l: Locator, bg: [number, number, number]): Promise<number> {
  const b = (await l.boundingBox())!;
  let best = 1;
  for (let y = Math.ceil(b.y); y < Math.floor(b.y + b.height); y++) {
    for (let x = Math.ceil(b.x); x < Math.floor(b.x + b.width); x++) best = Math.max(best, contrast(shot.at(x, y), bg));
  }
  return best;
}

// The glass lets about half of the desktop through; over a mid-grey one its grey label and the
// header's icons must still stand out from the panel (text 4.5:1, icons 3:1).
test('the glass peek keeps its label and header icons readable over a mid-grey desktop', async ({ page }) => {
  await page.setViewportSize({ width: 560, height: 420 });
  for (const theme of ['light', 'dark']) {
    await openWindow(page, h, 'peek');
    const s = await command(page, h, 'settings_get');
    await command(page, h, 'settings_set', { settings: { ...s, theme, language: 'en' } });
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    const id = await latestId(page);
    const label = page.locator('.peek-before-head');
    await emitUntil(page, 'peek', 'peek-item', id, () => label.isVisible());
    await expect(page.locator('html')).toHaveClass(/glass/);
    // As under a compositor (the harness says there is none, which makes the page opaque), with a
    // mid-grey desktop behind the window. The content policy refuses a style sheet; a property is set.
    await page.evaluate(() => {
      document.documentElement.classList.remove('opaque');
      document.documentElement.style.setProperty('background', '#808080');
    });
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    const shot = readPng(await page.screenshot());
    const panel = (await page.locator('.panel').boundingBox())!;
    const at = (await label.boundingBox())!;
    // The panel itself, in its padding beside the label, where nothing is drawn.
    const bg = shot.at(Math.round(panel.x + 6), Math.round(at.y + at.height / 2));
    expect(await strongest(shot, label, bg), `${theme}: "Before that"`).toBeGreaterThanOrEqual(4.5);
    const icons = page.locator('.peek-head .icon-btn');
    await expect(icons).toHaveCount(2);
    for (const icon of await icons.all()) {
      expect(await strongest(shot, icon, bg), `${theme}: ${await icon.getAttribute('aria-label')}`).toBeGreaterThanOrEqual(3);
    }
  }
});

const overlap = (a: { x: number; y: number; width: number; height: number }, b: typeof a) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The header's tips sit beside their buttons: below them they would hide the row of view icons
// the pointer is on its way to.
test('the open island shows the tips of its header beside them, off its icon row', async ({ page }) => {
  await page.setViewportSize({ width: 400, height: 300 });
  await openWindow(page, h, 'island');
  await emitUntil(page, 'island', 'island-hover', true, async () => (await shell(page).getAttribute('data-state')) === 'open');
  const nav = (await page.locator('.island-nav').boundingBox())!;
  for (const target of [page.locator('.island-face'), page.getByRole('button', { name: 'Open VORLIX (all entries and actions)' })]) {
    await page.mouse.move(0, 200);
    await target.hover();
    const tip = page.getByRole('tooltip');
    await expect(tip).toBeVisible();
    const text = await tip.innerText();
    expect(overlap((await tip.boundingBox())!, nav), `"${text}" over the icon row`).toBe(false);
    expect(overlap((await tip.boundingBox())!, (await target.boundingBox())!), `"${text}" over its button`).toBe(false);
  }
});

// The black strip stays black under a dialog: only the card holding the application dims.
test('a dialog in the island dims the card, not the strip around it', async ({ browser }) => {
  // The native side makes the window the application's size, 40 × 80 smaller than the screen.
  const context = await browser.newContext({ viewport: { width: 760, height: 520 }, screen: { width: 800, height: 600 } });
  const page = await context.newPage();
  await openWindow(page, h, 'island');
  const s = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...s, onboarded: true, language: 'en' } });
  const app = page.locator('.island-app');
  await emitUntil(page, 'island', 'island-open-app', null, () => app.locator('.view-title h1').first().isVisible());
  await expect(async () => {
    await page.keyboard.press('Control+3');
    await expect(app.locator('.view-title h1').first()).toHaveText('Collections', { timeout: 1000 });
  }).toPass({ timeout: 10_000 });
  await app.getByRole('button', { name: 'New collection' }).click();
  const backdrop = page.locator('.dialog-backdrop');
  await expect(backdrop).toBeVisible();
  // The strip grows into the application's size over 0.22 s.
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  const round = (b: Record<string, number>) => Object.fromEntries(Object.entries(b).map(([k, v]) => [k, Math.round(v)]));
  expect(round((await backdrop.boundingBox())!)).toEqual(round((await app.boundingBox())!));
  await context.close();
});

// Number fields keep what is typed while the page redraws around them (a copy reloading a list,
// the rename plan answering) and apply it: the rename rule, the studio's options, a droplet step.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';
import { writePng } from '../support/png';
import type { Page } from '@playwright/test';
import { useTempDirs } from '../support/tempDirs';
import fs from 'node:fs';
import path from 'node:path';

const h = useHarness();
const tempDir = useTempDirs('vorlix-e2e-num-');

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
});

function png(file: string, w: number, hgt: number) {
  writePng(file, w, hgt, (rgb, y) => {
    for (let x = 0; x < w; x++) rgb.set([(x * 5) & 255, (y * 3) & 255, 90], x * 3);
  });
}

// Replaces the field's text key by key, as a person types, and leaves the focus in it.
async function typeInto(page: Page, field: ReturnType<Page['locator']>, text: string) {
  await field.click();
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

test('the rename dialog keeps typed numbers through the plan answer and a list reload, then applies them', async ({ page }) => {
  const dir = tempDir();
  for (const n of ['a.txt', 'b.txt']) fs.writeFileSync(path.join(dir, n), n);
  await h.control('copy', { files: [path.join(dir, 'a.txt'), path.join(dir, 'b.txt')] });
  await openWindow(page, h);
  const search = page.getByRole('textbox', { name: 'Search clipboard and commands' });
  // The actions act on the highlighted entry: a Control+K before the list is in opens nothing.
  await expect(page.locator('.result-list .item-row')).toHaveCount(1);
  await search.press('Control+k');
  await page.getByRole('option', { name: 'Batch Rename…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Batch rename 2 files' });
  await dialog.getByRole('combobox').first().selectOption('sequence');
  const start = dialog.getByRole('spinbutton', { name: 'Start at' });
  const digits = dialog.getByRole('spinbutton', { name: 'Digits' });
  const first = dialog.locator('.plan-to').first();

  await typeInto(page, start, '5');
  await typeInto(page, digits, '6');
  // The plan for both numbers arrives while "Digits" still has the focus.
  await expect(first).toHaveText('a 000005.txt');
  await expect(start).toHaveValue('5');
  await expect(digits).toHaveValue('6');

  // A copy reloads the list behind the dialog; the field being typed in keeps its text.
  await typeInto(page, digits, '12');
  await h.control('copy', { text: 'copied meanwhile' });
  await expect(page.locator('.result-list .item-row')).toHaveCount(2);
  await expect(digits).toHaveValue('12');
  await expect(digits).toBeFocused();
  // "Digits" stops at 8; leaving the field shows what applies.
  await expect(first).toHaveText('a 00000005.txt');
  await page.keyboard.press('Tab');
  await expect(digits).toHaveValue('8');

  await typeInto(page, start, '');
  await page.keyboard.press('Tab');
  await expect(start).toHaveValue('0');
  await expect(first).toHaveText('a 00000000.txt');
});

test('the image studio keeps a typed width through a grid reload and processes with it', async ({ page }) => {
  const dir = tempDir();
  const out = tempDir();
  png(path.join(dir, 'wide.png'), 900, 600);
  png(path.join(dir, 'small.png'), 40, 30);
  await h.control('copy', { pngFile: path.join(dir, 'wide.png') });
  await openWindow(page, h);
  await page.keyboard.press('Control+5');
  await expect(page.locator('.view-title h1')).toHaveText('Image Studio');
  const tiles = page.locator('.studio-tile');
  await tiles.first().click();
  const width = page.getByRole('spinbutton', { name: 'Max width' });
  await typeInto(page, width, '800');
  await h.control('copy', { pngFile: path.join(dir, 'small.png') });
  await expect(tiles).toHaveCount(2);
  await expect(width).toHaveValue('800');
  await expect(width).toBeFocused();
  await expect(page.locator('.preset', { hasText: 'Custom' })).toHaveAttribute('aria-pressed', 'true');

  await h.control('dialog', { kind: 'pick_folder', answer: out });
  await page.getByRole('button', { name: 'Process 1 image' }).click();
  const panel = page.getByRole('region', { name: 'Results' });
  await expect(panel.locator('.batch-row')).toContainText('800×533');
  await expect(width).toHaveValue('800');
});

test('a droplet step keeps a cleared field empty while a new number is typed', async ({ page }) => {
  await openWindow(page, h);
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'droplets' });
  await page.getByRole('article', { name: 'Image Compressor' }).getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit “Image Compressor”' });
  const quality = dialog.getByRole('spinbutton', { name: 'Quality' });
  const target = dialog.getByRole('spinbutton', { name: 'Target size (KB)' });
  await typeInto(page, quality, '');
  await expect(quality).toHaveValue('');
  await page.keyboard.type('60');
  await expect(quality).toHaveValue('60');
  await typeInto(page, target, '250');
  await page.keyboard.press('Tab');
  // A quality above 100 is typed as it is and shows 100 once the field is left.
  await typeInto(page, quality, '250');
  await expect(quality).toHaveValue('250');
  await page.keyboard.press('Tab');
  await expect(quality).toHaveValue('100');
  await typeInto(page, quality, '55');
  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(dialog).toHaveCount(0);
  const droplets = await command<{ id: string; steps: object[] }[]>(page, h, 'droplets_list');
  expect(droplets.find((d) => d.id === 'compress')!.steps).toMatchObject([{ type: 'compress', quality: 55, targetKb: 250 }]);
});

// The droplets view, workflows with their editor and the terminal tab as a person uses them,
// against the real command layer with the fake desktop.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';
import { writePng } from '../support/png';
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const h = useHarness();

const made: string[] = [];

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
});

test.afterEach(() => {
  for (const dir of made.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
});

// A real PNG of w × h pixels of noise, so that processing it takes a moment.
function png(file: string, w: number, hgt: number, seed: number) {
  let x = seed >>> 0 || 1;
  writePng(file, w, hgt, (rgb) => {
    for (let i = 0; i < rgb.length; i++) {
      x ^= x << 13;
      x ^= x >>> 17;
      x ^= x << 5;
      rgb[i] = x & 0xff;
    }
  }, 1);
}

// Converting one such image takes seconds in the harness's sanitizer build and several times as
// long on a loaded machine: a test that has images processed gets time in proportion to them.
const perImage = 30_000;
function allowFor(count: number) {
  test.setTimeout(60_000 + count * perImage);
}

function images(count: number, size = 1400): string[] {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-e2e-drop-'));
  made.push(dir);
  return Array.from({ length: count }, (_, i) => {
    const file = path.join(dir, `photo-${i + 1}.png`);
    png(file, size, size, i + 7);
    return file;
  });
}

async function openView(page: Page, view: 'droplets' | 'actions') {
  await openWindow(page, h);
  await h.control('emit', { window: 'main', event: 'navigate', payload: view });
}

// Drops the files where a person would: on the middle of the element.
async function dropOn(page: Page, target: ReturnType<Page['locator']>, paths: string[]) {
  const box = await target.boundingBox();
  if (!box) throw new Error('drop target not visible');
  await h.control('drop', { window: 'main', paths, x: box.x + box.width / 2, y: box.y + box.height / 2 });
}

test('three images dropped on "Web Image" become three WebP files, with progress', async ({ page }) => {
  await openView(page, 'droplets');
  const card = page.getByRole('article', { name: 'Web Image' });
  await expect(card).toBeVisible();
  const files = images(3);
  allowFor(files.length);
  await dropOn(page, card, files);
  await expect(card.getByRole('progressbar')).toBeVisible();
  await expect(page.getByText(/Web Image: 3 files created/)).toBeVisible({ timeout: files.length * perImage });
  const out = path.join(path.dirname(files[0]), 'VORLIX Output');
  const made = fs.readdirSync(out).filter((f) => f.endsWith('.webp'));
  expect(made).toHaveLength(3);
  await expect(card.getByRole('progressbar')).toHaveCount(0);
});

test('a two-step workflow built in the editor is saved and runs on chosen files', async ({ page }) => {
  await openView(page, 'actions');
  await page.getByRole('button', { name: /New workflow/ }).click();
  const dialog = page.getByRole('dialog', { name: 'New workflow' });
  await dialog.getByRole('textbox', { name: 'Name', exact: true }).fill('Shrink and pack');
  await dialog.getByRole('combobox', { name: '+ Add step…' }).selectOption('zip');
  await dialog.getByRole('combobox', { name: 'Source' }).nth(1).selectOption('previous');
  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(dialog).toHaveCount(0);
  const card = page.getByRole('article', { name: 'Shrink and pack' });
  await expect(card).toBeVisible();
  await expect(card.locator('.flow-steps li')).toHaveCount(2);

  const files = images(2);
  allowFor(files.length);
  await h.control('dialog', { kind: 'pick_files', answer: files });
  await card.getByRole('button', { name: 'Choose files…' }).click();
  await expect(card.getByRole('progressbar')).toBeVisible();
  await expect(page.getByText(/Shrink and pack: \d+ files created/)).toBeVisible({ timeout: files.length * perImage });
  const out = path.join(path.dirname(files[0]), 'VORLIX Output');
  expect(fs.readdirSync(out).filter((f) => f.endsWith('.zip'))).toHaveLength(1);
});

test('a workflow drafted by the language model opens for review and is stored only on Save', async ({ page }) => {
  await openWindow(page, h);
  await command(page, h, 'ai_set_key', { key: 'sk-ant-e2e-test-key' });
  const draft = {
    id: '', name: 'Drafted ZIP', icon: 'archive', description: 'Packs what you drop',
    steps: [{ type: 'zip', source: 'previous', name: 'Bundle' }], output: { type: 'nextToInput' }, builtin: false, prompt: null,
  };
  await h.control('ai_answer', { body: { content: [{ type: 'text', text: JSON.stringify(draft) }] } });
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'actions' });
  const field = page.getByRole('textbox', { name: 'Describe with AI' });
  await field.fill('zip everything I drop');
  await field.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Review AI draft' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText('“zip everything I drop”')).toBeVisible();
  await expect(page.getByRole('article', { name: 'Drafted ZIP' })).toHaveCount(0);
  expect((await command<{ name: string }[]>(page, h, 'workflows_list')).map((w) => w.name)).not.toContain('Drafted ZIP');

  await dialog.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByRole('article', { name: 'Drafted ZIP' })).toBeVisible();
});

test('a terminal command asks for its placeholder, and each answer shows under its own command', async ({ page }) => {
  await openWindow(page, h);
  await command(page, h, 'command_save', { command: { id: '', title: 'Slow', command: 'sleep 1; echo slow-done', description: '', cwd: '', tags: [], createdAt: 0, lastRun: null } });
  await command(page, h, 'command_save', { command: { id: '', title: 'Greet', command: 'echo hello {{who}}', description: '', cwd: '', tags: [], createdAt: 0, lastRun: null } });
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'actions' });
  await page.locator('.segmented button', { hasText: 'Terminal' }).click();
  const list = page.getByRole('listbox', { name: 'Commands' });
  const run = page.getByRole('button', { name: /^Run/ });

  await list.getByText('Greet', { exact: true }).click();
  await run.click();
  await expect(page.getByText('Fill in “who” first.')).toBeVisible();
  await page.getByRole('textbox', { name: 'who' }).fill('world');
  await expect(page.locator('.term-preview')).toHaveText('echo hello world');
  await run.click();
  await expect(page.locator('.term-output')).toContainText('hello world');

  await list.getByText('Slow', { exact: true }).click();
  await run.click();
  await list.getByText('Greet', { exact: true }).click();
  await page.waitForTimeout(1500);
  await expect(page.locator('.term-output')).toHaveCount(0);
  await list.getByText('Slow', { exact: true }).click();
  await expect(page.locator('.term-output')).toContainText('slow-done');
  await expect(page.locator('.term-output')).toContainText('Finished');
});

test('Stop ends a long command run', async ({ page }) => {
  await openWindow(page, h);
  await command(page, h, 'command_save', { command: { id: '', title: 'Long', command: 'sleep 30', description: '', cwd: '', tags: [], createdAt: 0, lastRun: null } });
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'actions' });
  await page.locator('.segmented button', { hasText: 'Terminal' }).click();
  await page.getByRole('listbox', { name: 'Commands' }).getByText('Long', { exact: true }).click();
  const started = Date.now();
  await page.getByRole('button', { name: /^Run/ }).click();
  await page.getByRole('button', { name: 'Stop' }).click();
  await expect(page.locator('.term-output')).toContainText('Exit code –', { timeout: 10_000 });
  expect(Date.now() - started).toBeLessThan(25_000);
  await expect(page.getByRole('button', { name: 'Stop' })).toHaveCount(0);
});

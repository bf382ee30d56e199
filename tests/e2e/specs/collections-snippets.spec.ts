// Collections and snippets as a person uses them, against the real command layer.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const h = useHarness();

test.beforeEach(async () => {
  await h.control('reset');
});

async function openMain(page: Page) {
  await openWindow(page, h);
  const s = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...s, onboarded: true, language: 'en' } });
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
}

test('a collection is created, filled, reordered with Alt+Down and keeps its order after reload', async ({ page, problems }) => {
  for (const text of ['alpha', 'beta', 'gamma']) await h.control('copy', { text });
  await openMain(page);
  await page.keyboard.press('Control+3');
  await page.getByRole('button', { name: 'New collection' }).click();
  await page.getByPlaceholder('e.g. Website Project').fill('Trip');
  await page.getByRole('button', { name: 'Create' }).click();
  await expect(page.locator('.coll-title')).toHaveText('Trip');

  const [collection] = await command(page, h, 'collections_list');
  const items = await command(page, h, 'history_list', { query: { limit: 10 } });
  await command(page, h, 'collection_add', { id: collection.id, items: items.map((i: { id: number }) => i.id) });
  const titles = page.locator('.coll-list .row-title');
  await expect(titles).toHaveText(['gamma', 'beta', 'alpha']);

  await titles.first().click();
  await page.keyboard.press('Alt+ArrowDown');
  await expect(titles).toHaveText(['beta', 'gamma', 'alpha']);
  // Alt+Down on the last entry does nothing; Alt+Up moves it back up.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Alt+ArrowDown');
  await expect(titles).toHaveText(['beta', 'gamma', 'alpha']);
  await page.keyboard.press('Alt+ArrowUp');
  await expect(titles).toHaveText(['beta', 'alpha', 'gamma']);

  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
  await page.keyboard.press('Control+3');
  await page.locator('.coll-card', { hasText: 'Trip' }).click();
  await expect(titles).toHaveText(['beta', 'alpha', 'gamma']);

  await page.keyboard.press('Backspace');
  await expect(titles).toHaveText(['alpha', 'gamma']);
  await page.keyboard.press('Escape');
  await expect(page.locator('.coll-card', { hasText: 'Trip' })).toContainText('2 items');
  expect(problems.errors).toEqual([]);
});

test('two files dropped onto a collection card are added to it', async ({ page }) => {
  await openMain(page);
  await command(page, h, 'collection_create', { name: 'Drops', icon: 'folder', color: 'teal' });
  await page.keyboard.press('Control+3');
  const card = page.locator('.coll-card', { hasText: 'Drops' });
  await expect(card).toContainText('0 items');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-drop-'));
  try {
    const files = ['a.txt', 'b.txt'].map((name) => path.join(dir, name));
    files.forEach((f) => fs.writeFileSync(f, 'x'));
    const box = (await card.boundingBox())!;
    await h.control('drop', { window: 'main', paths: files, x: box.x + box.width / 2, y: box.y + box.height / 2 });
    await expect(page.getByText('Added 2 files')).toBeVisible();
    await expect(card).toContainText('2 items');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a snippet with placeholders is saved and used through the fill dialog', async ({ page, problems }) => {
  await openMain(page);
  await page.keyboard.press('Control+4');
  await page.getByRole('button', { name: 'New snippet' }).click();
  const save = page.getByRole('button', { name: /^Save/ });
  await expect(save).toBeDisabled();
  await page.getByRole('textbox', { name: 'Title' }).fill('Greeting');
  await page.getByRole('textbox', { name: 'Text' }).fill('Hello {{name}}, see you {{day}}.');
  await page.getByRole('textbox', { name: 'Tags, comma separated' }).fill(' mail , short ');
  await expect(page.locator('.snip-ph')).toHaveText(['{{name}}', '{{day}}']);
  await page.keyboard.press('Control+s');
  await expect(page.getByText('Snippet saved')).toBeVisible();
  await expect(save).toBeDisabled();
  const [stored] = await command(page, h, 'snippets_list');
  expect(stored).toMatchObject({ title: 'Greeting', tags: ['mail', 'short'] });

  await page.getByRole('button', { name: 'Copy', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Greeting' });
  await dialog.locator('input').nth(0).fill('Ann');
  await dialog.locator('input').nth(1).fill('Monday');
  await expect(dialog.getByText('Hello Ann, see you Monday.')).toBeVisible();
  await dialog.getByRole('button', { name: /^Copy/ }).click();
  await expect(page.getByText('Snippet copied')).toBeVisible();
  expect(problems.errors).toEqual([]);
});

// A line too long for its row ends in an ellipsis, not in half a word: the text that is cut sits
// in a box that draws one (a flex box clips its own text without).
test('snippet texts too long for their rows end in an ellipsis', async ({ page }) => {
  const long = 'Thank you for your message about the delivery schedule; we will confirm every date '.repeat(3);
  await openMain(page);
  await command(page, h, 'snippet_save', {
    snippet: { id: 0, title: `Reply ${long}`, body: long, category: '', tags: [], favorite: false, createdAt: 0, updatedAt: 0 },
  });
  const cut = (l: ReturnType<Page['locator']>) => l.evaluate((row, text) => {
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.textContent!.includes(text)) continue;
      const box = n.parentElement!;
      const style = getComputedStyle(box);
      return { overflows: box.scrollWidth > box.clientWidth, ellipsis: style.textOverflow === 'ellipsis' && !style.display.includes('flex') };
    }
    return null;
  }, 'delivery schedule');

  await page.keyboard.press('Control+4');
  const listRow = page.locator('.snip-row').first();
  await expect(listRow).toContainText('delivery schedule');
  expect(await cut(listRow.locator('.snip-row-title')), 'title in the snippet list').toEqual({ overflows: true, ellipsis: true });
  expect(await cut(listRow.locator('.snip-row-body')), 'body in the snippet list').toEqual({ overflows: true, ellipsis: true });

  await page.keyboard.press('Control+1');
  await page.getByRole('textbox', { name: 'Search clipboard and commands' }).fill('Reply');
  const result = page.locator('.result-row', { hasText: 'delivery schedule' }).first();
  await expect(result).toBeVisible();
  expect(await cut(result.locator('.row-sub')), 'body in the search results').toEqual({ overflows: true, ellipsis: true });
});

// The clipboard view, the item actions, the image studio, the paste stack and the rename dialog
// as a person uses them, against the real command layer with the fake desktop.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';
import { writePng } from '../support/png';
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const h = useHarness();

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
});

const rows = (page: Page) => page.locator('.result-list .item-row');
const search = (page: Page) => page.getByRole('textbox', { name: 'Search clipboard and commands' });

// The commands the page sends, read off its WebSocket.
function recordCommands(page: Page): string[] {
  const sent: string[] = [];
  page.on('websocket', (ws) =>
    ws.on('framesent', (f) => {
      try {
        const frame = JSON.parse(String(f.payload));
        if (frame.kind === 'command') sent.push(frame.name);
      } catch {
        // not a request
      }
    }),
  );
  return sent;
}

// A real PNG of w × h pixels in a gradient.
function png(file: string, w: number, hgt: number) {
  writePng(file, w, hgt, (rgb, y) => {
    for (let x = 0; x < w; x++) rgb.set([(x * 7) & 255, (y * 5) & 255, 120], x * 3);
  });
}

function tempDir(): string {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-e2e-'));
}

test('typing a word shows the matching items; the chips filter by kind', async ({ page }) => {
  await h.control('seed', { count: 200 });
  await h.control('copy', { text: 'quarterly zebra report' });
  await h.control('copy', { text: 'https://example.com/zebra' });
  await openWindow(page, h);
  await search(page).fill('zebra');
  await expect(rows(page)).toHaveCount(2);
  await expect(page.locator('.section-heading', { hasText: 'Clipboard' })).toBeVisible();

  await search(page).fill('');
  await page.getByRole('tab', { name: 'Links' }).click();
  await expect(rows(page).first()).toContainText('https://example.com/zebra');
  for (const title of await rows(page).locator('.row-title').allTextContents()) {
    expect(title).toMatch(/^https?:|^www\./);
  }
  // Left and right walk the chips while the query is empty.
  await search(page).press('ArrowRight');
  await expect(page.getByRole('tab', { name: 'Files' })).toHaveAttribute('aria-selected', 'true');
});

test('arrow keys and Enter paste the highlighted item into the previous application', async ({ page }) => {
  await h.control('copy', { text: 'first' });
  await h.control('copy', { text: 'second' });
  await h.control('front_app', { bundleId: 'org.example.Editor', name: 'Editor' });
  await openWindow(page, h);
  await expect(rows(page)).toHaveCount(2);
  await search(page).press('ArrowDown');
  await expect(rows(page).nth(1)).toHaveClass(/is-highlighted/);
  const before = (await h.control<{ platform: string[] }>('log')).platform.length;
  await search(page).press('Enter');
  await expect
    .poll(async () => (await h.control<{ platform: string[] }>('log')).platform.slice(before).join('\n'))
    .toMatch(/publish[\s\S]*keys/);
});

test('a long history draws the rows in view; keys and scrolling reach every entry', async ({ page }) => {
  for (let i = 0; i < 150; i++) await h.control('copy', { text: `entry ${i}` });
  await openWindow(page, h);
  const list = page.getByRole('listbox', { name: 'Results' });
  const highlighted = list.locator('.item-row.is-highlighted');
  await expect(highlighted).toContainText('entry 149');
  expect(await rows(page).count()).toBeLessThan(60);
  // The highlighted row lies wholly inside the list's box.
  const inView = async () => {
    const [row, box] = [await highlighted.boundingBox(), await list.boundingBox()];
    return !!row && !!box && row.y >= box.y - 1 && row.y + row.height <= box.y + box.height + 1;
  };

  // Eight rows a page: ten pages down is the 81st entry, out of the rows first drawn.
  for (let i = 0; i < 10; i++) await search(page).press('PageDown');
  await expect(highlighted).toContainText('entry 69');
  await expect(highlighted).toHaveAttribute('aria-posinset', '81');
  await expect.poll(inView).toBe(true);
  for (let i = 0; i < 3; i++) await search(page).press('ArrowUp');
  await expect(highlighted).toContainText('entry 72');
  await expect.poll(inView).toBe(true);

  // Scrolled to the end, the oldest entry is drawn and takes a click.
  await list.evaluate((e) => e.scrollTo(0, e.scrollHeight));
  await expect(rows(page).last()).toContainText('entry 0');
  await expect(rows(page).last()).toBeInViewport();
  await rows(page).last().click();
  await expect(highlighted).toContainText('entry 0');
  await expect(highlighted).toHaveAttribute('aria-posinset', '150');
  // Back to the top by a new query: the first row is highlighted and in view again, under its heading.
  await search(page).fill('entry 1');
  await expect(highlighted).toContainText('entry 149');
  await expect.poll(inView).toBe(true);
  await expect(list.locator('.section-heading', { hasText: 'Clipboard' })).toBeInViewport();
});

test('Control+K runs an action on three selected items', async ({ page }) => {
  for (const t of ['one', 'two', 'three', 'four']) await h.control('copy', { text: t });
  await openWindow(page, h);
  await expect(rows(page)).toHaveCount(4);
  await search(page).press('Shift+ArrowDown');
  await search(page).press('Shift+ArrowDown');
  await expect(page.getByText('3 selected').first()).toBeVisible();
  await search(page).press('Control+k');
  const menu = page.getByRole('dialog', { name: '3 entries' });
  await menu.getByPlaceholder('Search actions…').fill('stack');
  await menu.getByPlaceholder('Search actions…').press('Enter');
  await expect(page.getByText('Added 3 to the stack')).toBeVisible();
  const stack = await command(page, h, 'stack_get');
  expect(stack.items.map((i: any) => i.preview)).toEqual(['four', 'three', 'two']);
});

test('an edited text and a title stay after a reload', async ({ page }) => {
  await h.control('copy', { text: 'draft text' });
  await openWindow(page, h);
  // The actions act on the highlighted entry: a Control+K before the list is in opens nothing.
  await expect(rows(page)).toHaveCount(1);
  await search(page).press('Control+k');
  await page.getByRole('option', { name: 'Edit Text…' }).click();
  const editor = page.getByRole('dialog', { name: 'Edit text' }).locator('textarea');
  // The editor has the focus: typing goes there, not into the search field.
  await expect(editor).toBeFocused();
  await page.keyboard.press('Control+a');
  await page.keyboard.type('final text');
  await page.keyboard.press('Control+Enter');
  await expect(rows(page).first()).toContainText('final text');

  await search(page).press('Control+k');
  await page.getByRole('option', { name: 'Set Title…' }).click();
  const title = page.getByRole('dialog', { name: 'Title' }).locator('input');
  await title.fill('Greeting');
  await title.press('Enter');
  await expect(rows(page).first().locator('.row-title')).toHaveText('Greeting');

  await page.reload();
  await expect(rows(page).first().locator('.row-title')).toHaveText('Greeting');
  await expect(page.locator('.preview-text')).toHaveText('final text');
});

test('deleting five entries asks first; three go without a question', async ({ page }) => {
  for (let i = 0; i < 8; i++) await h.control('copy', { text: `entry ${i}` });
  await openWindow(page, h);
  await expect(rows(page)).toHaveCount(8);
  for (let i = 0; i < 4; i++) await search(page).press('Shift+ArrowDown');
  await expect(page.getByText('5 selected').first()).toBeVisible();
  // No answer scripted: the question is declined and nothing goes.
  await search(page).press('Control+Backspace');
  await expect.poll(async () => (await h.control<{ shell: string[] }>('log')).shell).toContain('dialog confirm');
  await expect(rows(page)).toHaveCount(8);
  await h.control('dialog', { kind: 'confirm', answer: true });
  await search(page).press('Control+Backspace');
  await expect(rows(page)).toHaveCount(3);

  const asked = (await h.control<{ shell: string[] }>('log')).shell.filter((l) => l === 'dialog confirm').length;
  await search(page).press('Shift+ArrowDown');
  await search(page).press('Shift+ArrowDown');
  await search(page).press('Control+Backspace');
  await expect(rows(page)).toHaveCount(0);
  expect((await h.control<{ shell: string[] }>('log')).shell.filter((l) => l === 'dialog confirm')).toHaveLength(asked);
});

test('typing never deletes entries with Control+Backspace', async ({ page }) => {
  await h.control('copy', { text: 'keep me please' });
  await openWindow(page, h);
  await search(page).fill('keep me');
  await expect(rows(page)).toHaveCount(1);
  await search(page).press('Control+Backspace');
  await expect(search(page)).toHaveValue('keep ');
  expect(await command(page, h, 'history_list', { query: {} })).toHaveLength(1);
});

test('image thumbnails load from the image address', async ({ page }) => {
  const dir = tempDir();
  png(path.join(dir, 'shot.png'), 64, 48);
  await h.control('copy', { pngFile: path.join(dir, 'shot.png') });
  await openWindow(page, h);
  const thumb = rows(page).first().locator('img');
  await expect(thumb).toHaveAttribute('src', new RegExp(`^${h.url}/img/`));
  await expect.poll(() => thumb.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBeGreaterThan(0);
});

test('the image studio writes real files into the chosen folder and shows their sizes', async ({ page }) => {
  const dir = tempDir();
  const out = tempDir();
  png(path.join(dir, 'big.png'), 900, 600);
  await h.control('copy', { pngFile: path.join(dir, 'big.png') });
  await openWindow(page, h);
  await page.keyboard.press('Control+5');
  await expect(page.locator('.view-title h1')).toHaveText('Image Studio');
  await page.locator('.studio-tile').first().click();
  await page.locator('.preset', { hasText: 'Social Media' }).click();
  await h.control('dialog', { kind: 'pick_folder', answer: out });
  await page.getByRole('button', { name: 'Process 1 image' }).click();
  const panel = page.getByRole('region', { name: 'Results' });
  await expect(panel).toContainText('1 image saved');
  const written = fs.readdirSync(out);
  expect(written).toHaveLength(1);
  const size = fs.statSync(path.join(out, written[0])).size;
  await expect(panel.locator('.batch-row')).toContainText(written[0]);
  expect(size).toBeGreaterThan(0);
  // The folder is remembered: the second run asks nothing.
  const asked = (await h.control<{ shell: string[] }>('log')).shell.filter((l) => l === 'dialog pick_folder').length;
  await page.getByRole('button', { name: 'Close' }).click();
  await page.getByRole('button', { name: 'Process 1 image' }).click();
  await expect(panel).toContainText('1 image saved');
  expect((await h.control<{ shell: string[] }>('log')).shell.filter((l) => l === 'dialog pick_folder')).toHaveLength(asked);
  expect(fs.readdirSync(out)).toHaveLength(2);
});

// The warning belongs to a target size that was set and missed; without a target the answer
// carries targetReached null.
test('the image studio warns of a missed target size only when one was set', async ({ page }) => {
  const dir = tempDir();
  const out = tempDir();
  // Noise does not compress: 150 pixels square stays far above 1 KB even at the lowest quality.
  let seed = 7;
  writePng(path.join(dir, 'noise.png'), 150, 150, (rgb) => {
    for (let i = 0; i < rgb.length; i++) rgb[i] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
  });
  await h.control('copy', { pngFile: path.join(dir, 'noise.png') });
  await h.control('dialog', { kind: 'pick_folder', answer: out });
  await openWindow(page, h);
  await page.keyboard.press('Control+5');
  await expect(page.locator('.view-title h1')).toHaveText('Image Studio');
  await page.locator('.studio-tile').first().click();
  const panel = page.getByRole('region', { name: 'Results' });
  const warning = panel.locator('.batch-warn');

  await page.locator('.preset', { hasText: 'Social Media' }).click();
  await page.getByRole('button', { name: 'Process 1 image' }).click();
  await expect(panel.locator('.batch-row')).toHaveCount(1);
  await expect(warning).toHaveCount(0);
  await panel.getByRole('button', { name: 'Close' }).click();

  await page.getByRole('button', { name: 'JPG', exact: true }).click();
  await page.getByRole('spinbutton', { name: 'Target size (KB)' }).fill('1');
  await page.getByRole('button', { name: 'Process 1 image' }).click();
  await expect(panel.locator('.batch-row')).toHaveCount(1);
  await expect(warning).toHaveAttribute('title', 'Target size not reachable');
});

test('the stack reorders by drag with one order sent per drop', async ({ page }) => {
  const ids: number[] = [];
  for (const t of ['alpha', 'beta', 'gamma']) ids.push(await h.control<number>('copy', { text: t }));
  const sent = recordCommands(page);
  await openWindow(page, h);
  await command(page, h, 'stack_add', { ids });
  await page.keyboard.press('Control+2');
  const stackRows = page.locator('.stack-row');
  await expect(stackRows).toHaveCount(3);
  const grip = stackRows.nth(2).locator('.drag-grip');
  const target = await stackRows.nth(0).boundingBox();
  await grip.hover();
  await page.mouse.down();
  await page.mouse.move(target!.x + 60, target!.y + 10, { steps: 8 });
  await page.mouse.up();
  await expect(stackRows.first()).toContainText('gamma');
  expect(sent.filter((n) => n === 'stack_set_order')).toHaveLength(1);
  const stack = await command(page, h, 'stack_get');
  expect(stack.items.map((i: any) => i.preview)).toEqual(['gamma', 'alpha', 'beta']);
});

test('the rename dialog renames real files and never applies a stale plan', async ({ page }) => {
  const dir = tempDir();
  for (const n of ['a.txt', 'b.txt']) fs.writeFileSync(path.join(dir, n), n);
  await h.control('copy', { files: [path.join(dir, 'a.txt'), path.join(dir, 'b.txt')] });
  await openWindow(page, h);
  await expect(rows(page)).toHaveCount(1);
  await search(page).press('Control+k');
  await page.getByRole('option', { name: 'Batch Rename…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Batch rename 2 files' });
  await dialog.getByRole('combobox').first().selectOption('append');
  const text = dialog.getByLabel('Text to add at the end');
  await text.fill('-old');
  await expect(dialog.getByRole('button', { name: 'Rename 2 files' })).toBeEnabled();
  // A newer input makes the shown plan stale until its own plan arrives, at once: the button is
  // disabled before the page handles anything after the input (only its microtasks run between).
  const disabledAtOnce = await text.evaluate(async (field) => {
    const input = field as HTMLInputElement;
    input.value = '-new';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    for (let i = 0; i < 10; i++) await Promise.resolve();
    return input.closest('[role="dialog"]')!.querySelector<HTMLButtonElement>('button.btn-primary')!.disabled;
  });
  expect(disabledAtOnce).toBe(true);
  await expect(dialog.locator('.plan-to').first()).toHaveText('a-new.txt');
  await dialog.getByRole('button', { name: 'Rename 2 files' }).click();
  await expect(page.getByText('Renamed 2 files')).toBeVisible();
  expect(fs.readdirSync(dir).sort()).toEqual(['a-new.txt', 'b-new.txt']);
});

test("the palette's ZIP command opens the menu on the copied files, which stay highlighted", async ({ page }) => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'zip-notes.txt'), 'n');
  await h.control('copy', { files: [path.join(dir, 'zip-notes.txt')] });
  await h.control('copy', { text: 'a newer text' });
  await openWindow(page, h);
  // The search finds the command and the files it acts on.
  await search(page).fill('zip');
  await expect(rows(page)).toHaveCount(1);
  await page.getByRole('option', { name: /ZIP Selected Files/ }).click();
  await search(page).press('Enter');
  await expect(page.locator('.action-menu')).toBeVisible();
  await expect(search(page)).toHaveValue('');
  // The list has reloaded for the cleared search: the newer text is first, the files stay marked.
  await expect(rows(page).first()).toContainText('a newer text');
  await expect(page.locator('.item-row.is-highlighted')).toContainText('zip-notes.txt');
});

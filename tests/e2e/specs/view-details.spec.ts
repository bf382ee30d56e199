// Details of the actions, droplets and collections views as a person meets them: the terminal
// tab's keys after a click, the droplet result panel, the German colour names.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';
import { writePng } from '../support/png';
import { useTempDirs } from '../support/tempDirs';
import path from 'node:path';

const h = useHarness();
const tempDir = useTempDirs('vorlix-e2e-report-');

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
});

const saved = (title: string, line: string) => ({
  command: { id: '', title, command: line, description: '', cwd: '', tags: [], createdAt: 0, lastRun: null },
});

test('the terminal tab keys still work after a click on a command row', async ({ page }) => {
  await openWindow(page, h);
  await command(page, h, 'command_save', saved('Alpha', 'echo alpha-out'));
  await command(page, h, 'command_save', saved('Beta', 'echo beta-out'));
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'actions' });
  await page.locator('.segmented button', { hasText: 'Terminal' }).click();
  const options = page.getByRole('listbox', { name: 'Commands' }).getByRole('option');
  const alpha = options.filter({ hasText: 'Alpha' });
  await alpha.click();
  await expect(alpha).toHaveAttribute('aria-selected', 'true');
  const index = (await options.allTextContents()).findIndex((t) => t.includes('Alpha'));
  // The click leaves the focus outside the tab's own elements.
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);

  const step = index + 1 < (await options.count()) ? 'ArrowDown' : 'ArrowUp';
  await page.keyboard.press(step);
  await expect(alpha).toHaveAttribute('aria-selected', 'false');
  await page.keyboard.press(step === 'ArrowDown' ? 'ArrowUp' : 'ArrowDown');
  await expect(alpha).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('Control+Enter');
  await expect(page.locator('.term-output')).toContainText('alpha-out');
});

test('the droplet result header shows the sizes after the count, and the panel takes at most half the view', async ({ page }) => {
  const dir = tempDir();
  const files = Array.from({ length: 24 }, (_, i) => {
    const file = path.join(dir, `tile-${i + 1}.png`);
    writePng(file, 24, 24, (rgb, y) => rgb.fill((y * 9 + i * 31) & 255));
    return file;
  });
  await openWindow(page, h);
  await h.control('emit', { window: 'main', event: 'navigate', payload: 'droplets' });
  const card = page.getByRole('article', { name: 'Image Compressor' });
  const box = (await card.boundingBox())!;
  await h.control('drop', { window: 'main', paths: files, x: box.x + box.width / 2, y: box.y + box.height / 2 });

  const panel = page.getByRole('region', { name: 'Result' });
  await expect(panel.locator('.report-title')).toHaveText(
    /^Image Compressor: 24 files created \d[\d.]* (B|KB|MB) → \d[\d.]* (B|KB|MB) [−+]\d+%$/,
    { timeout: 20_000 },
  );
  await expect(panel.locator('.report-row')).toHaveCount(24);
  const share = await panel.evaluate((el) => el.getBoundingClientRect().height / (el as HTMLElement).offsetParent!.clientHeight);
  // Twenty-four rows need more room than that: the panel is at its limit and scrolls.
  expect(share).toBeGreaterThan(0.45);
  expect(share).toBeLessThanOrEqual(0.501);
});

test('the colour choices of a collection are named in German on the German page', async ({ page }) => {
  await openWindow(page, h);
  const settings = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...settings, language: 'de' } });
  await command(page, h, 'collection_create', { name: 'Reise', icon: 'folder', color: 'teal' });
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
  await page.keyboard.press('Control+3');
  await page.locator('.coll-card', { hasText: 'Reise' }).click();
  await page.getByRole('button', { name: 'Optionen der Sammlung' }).click();
  const dots = page.locator('.coll-colors button');
  await expect(dots).toHaveCount(7);
  const names = ['Bernstein', 'Mint', 'Violett', 'Blau', 'Pink', 'Petrol', 'Orange'];
  for (const [i, name] of names.entries()) {
    await expect(dots.nth(i)).toHaveAccessibleName(name);
    // The tooltip layer moves a title into data-tip once the pointer has been over the dot.
    expect(await dots.nth(i).evaluate((el) => el.getAttribute('title') ?? el.getAttribute('data-tip'))).toBe(name);
  }
});

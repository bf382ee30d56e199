// The settings view and the welcome dialog against the real command layer.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import type { Page } from '@playwright/test';

const h = useHarness();

test.beforeEach(async () => {
  await h.control('reset');
});

async function openSettings(page: Page) {
  await openWindow(page, h);
  const s = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...s, onboarded: true, language: 'en' } });
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
  // The page's keys may be taken up a moment after its first view shows: the key is pressed
  // again until the settings come (pressing it on the settings keeps them).
  await expect(async () => {
    await page.keyboard.press('Control+,');
    await expect(page.getByRole('heading', { name: 'Settings' })).toBeVisible({ timeout: 1000 });
  }).toPass({ timeout: 10_000 });
}

test('the welcome dialog shows on a fresh data folder and not once it was finished', async ({ page, problems }) => {
  await openWindow(page, h);
  const dialog = page.getByRole('dialog', { name: 'Welcome to VORLIX' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Get started' })).toBeFocused();
  await dialog.getByRole('button', { name: 'Get started' }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(async () => (await command(page, h, 'settings_get')).onboarded).toBe(true);
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
  await page.waitForTimeout(300);
  await expect(dialog).toHaveCount(0);
  expect(problems.errors).toEqual([]);
});

test('two switches flipped quickly are both stored', async ({ page }) => {
  await openSettings(page);
  const before = await command(page, h, 'settings_get');
  await page.getByRole('switch', { name: 'Launch at login' }).click();
  await page.getByRole('switch', { name: 'Hide when another app is focused' }).click();
  await page.getByRole('switch', { name: 'Enter pastes into the previous app' }).click();
  await expect
    .poll(async () => {
      const s = await command(page, h, 'settings_get');
      return [s.launchAtLogin, s.hideOnBlur, s.pasteOnEnter];
    })
    .toEqual([!before.launchAtLogin, !before.hideOnBlur, !before.pasteOnEnter]);
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
  await page.keyboard.press('Control+,');
  await expect(page.getByRole('switch', { name: 'Launch at login' })).toHaveAttribute(
    'aria-checked',
    String(!before.launchAtLogin),
  );
});

test('a recorded palette shortcut is stored with Linux key names and registered', async ({ page }) => {
  await openSettings(page);
  const recorder = page.locator('.shortcut-recorder').first();
  await recorder.click();
  await expect(recorder).toHaveText('Press keys…');
  await page.keyboard.press('k');
  await expect(recorder).toHaveText('Press keys…');
  await page.keyboard.press('Control+Alt+K');
  await expect(recorder).toHaveText('Ctrl+Alt+K');
  await expect.poll(async () => (await command(page, h, 'settings_get')).shortcut).toBe('Ctrl+Alt+K');
  const log = await h.control<{ shell: string[] }>('log');
  expect(log.shell).toContain('register_shortcut Ctrl+Alt+K');
  // Escape ends recording without a change, and the view's own keys stay quiet meanwhile.
  await recorder.click();
  await page.keyboard.press('Escape');
  await expect(recorder).toHaveText('Ctrl+Alt+K');
});

test('excluded applications are added once and removed; the facts of the store show', async ({ page }) => {
  await h.control('copy', { text: 'one entry' });
  await openSettings(page);
  await page.getByRole('button', { name: 'Privacy', exact: true }).click();
  const field = page.getByRole('textbox', { name: 'Never record from these apps' });
  await field.fill('  org.keepassxc.KeePassXC ');
  await field.press('Enter');
  await field.fill('org.keepassxc.KeePassXC');
  await page.getByRole('button', { name: 'Add', exact: true }).click();
  const defaults: string[] = (await command(page, h, 'settings_get')).excludedApps.slice(0, -1);
  await expect.poll(async () => (await command(page, h, 'settings_get')).excludedApps).toEqual([
    ...defaults,
    'org.keepassxc.KeePassXC',
  ]);
  await page.locator('.excluded-chip', { hasText: /^org\.keepassxc\.KeePassXC$/ }).getByRole('button', { name: 'Remove' }).click();
  await expect.poll(async () => (await command(page, h, 'settings_get')).excludedApps).toEqual(defaults);
  await page.getByRole('button', { name: 'History', exact: true }).click();
  await expect(page.getByText(/^1 entry · 0 images · 0 B of images$/)).toBeVisible();
});

// The welcome and the Appearance row point to the language and theme buttons where they are: at
// the right end of the footer, at the bottom of the window.
test('the texts about the language and theme buttons name the place they are in', async ({ page }) => {
  const places = [
    { language: 'en', welcome: 'Welcome to VORLIX', place: /bottom right/, general: 'General', appearance: 'Appearance' },
    { language: 'de', welcome: 'Willkommen bei VORLIX', place: /unten rechts/, general: 'Allgemein', appearance: 'Erscheinungsbild' },
  ] as const;
  for (const p of places) {
    await h.control('reset');
    await page.goto(h.pageUrl('island'));
    const s = await command(page, h, 'settings_get');
    await command(page, h, 'settings_set', { settings: { ...s, onboarded: false, language: p.language } });
    await openWindow(page, h);
    const dialog = page.getByRole('dialog', { name: p.welcome });
    await expect(dialog.locator('p').last()).toHaveText(p.place);

    const view = page.viewportSize()!;
    for (const group of await page.locator('.view-footer .pill-toggle').all()) {
      const b = (await group.boundingBox())!;
      expect(b.x, p.language).toBeGreaterThan(view.width / 2);
      expect(b.y, p.language).toBeGreaterThan(view.height - 40);
    }
    await dialog.press('Escape');
    await expect(dialog).toBeHidden();
    await expect(async () => {
      await page.keyboard.press('Control+,');
      await expect(page.locator('.settings-nav button[aria-current="true"]')).toHaveText(p.general, { timeout: 1000 });
    }).toPass({ timeout: 10_000 });
    const row = page.locator('.setting-row').filter({ has: page.getByRole('group', { name: p.appearance }) }).first();
    await expect(row).toContainText(p.place);
  }
});

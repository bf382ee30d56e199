// The page as a person meets it, in all three windows, against the real command layer.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';

const h = useHarness();

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
});

for (const window of ['main', 'peek', 'island'] as const) {
  test(`the ${window} window loads without errors or content policy violations`, async ({
    page,
    problems,
  }) => {
    await openWindow(page, h, window);
    await page.waitForLoadState('networkidle');
    expect(await page.evaluate(() => typeof (window as any).__VORLIX_SHELL__)).toBe('object');
    expect(await page.evaluate(() => (window as any).__VORLIX_SHELL__.window)).toBe(window);
    expect(await page.locator('#root').evaluate((el) => el.childElementCount)).toBeGreaterThan(0);
    expect(problems.errors).toEqual([]);
  });
}

test('Control+, opens the settings and Escape returns to the clipboard', async ({ page }) => {
  await openWindow(page, h);
  const title = page.locator('.view-title h1');
  await expect(title).toHaveText('Clipboard history');
  await page.keyboard.press('Control+Comma');
  await expect(title).toHaveText('Settings');
  await page.keyboard.press('Escape');
  await expect(title).toHaveText('Clipboard history');
  // Control+Shift+1 is not a view key.
  await page.keyboard.press('Control+Comma');
  await page.keyboard.press('Control+Shift+Digit1');
  await expect(title).toHaveText('Settings');
});

test('saving the language rebuilds the page in German', async ({ page }) => {
  await openWindow(page, h);
  await page.keyboard.press('Control+Comma');
  await expect(page.locator('.view-title h1')).toHaveText('Settings');
  const settings = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...settings, language: 'de' } });
  // Rebuilt: German texts, and back at the clipboard view.
  await expect(page.locator('.view-title h1')).toHaveText('Ablage-Verlauf');
  await expect(page.locator('html')).toHaveAttribute('lang', 'de');
  await expect(page.getByPlaceholder('Ablage durchsuchen oder Befehl tippen…')).toBeVisible();
});

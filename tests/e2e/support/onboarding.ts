// A fresh data folder greets the user with the welcome dialog over the main window; specs that
// start after it mark it finished first (their page reloads afterwards).
import type { Page } from '@playwright/test';
import { command, type Harness } from './harness';

export async function finishOnboarding(page: Page, h: Harness): Promise<void> {
  await page.goto(h.pageUrl('island'));
  const settings = await command(page, h, 'settings_get');
  await command(page, h, 'settings_set', { settings: { ...settings, onboarded: true } });
}

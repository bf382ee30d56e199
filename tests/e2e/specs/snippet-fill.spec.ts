// The snippet fill dialog of the clipboard view: its live preview and the key that closes it.
import { test, expect, useHarness, openWindow, command } from '../support/harness';
import { finishOnboarding } from '../support/onboarding';
import type { Page } from '@playwright/test';

const h = useHarness();

const BODY = 'Hello {{ name }}, see you {{day}}.';

test.beforeEach(async ({ page }) => {
  await h.control('reset');
  await finishOnboarding(page, h);
  await openWindow(page, h);
  await command(page, h, 'snippet_save', {
    snippet: { id: 0, title: 'Greeting', body: BODY, category: '', tags: [], favorite: false },
  });
  await h.control('copy', { text: 'an older entry' });
  // The clipboard view reads the snippets when it opens.
  await page.reload();
  await page.locator('.view-title h1').first().waitFor();
});

// Finds the snippet among the results, highlights it and opens its fill dialog with Enter.
async function openFill(page: Page) {
  const search = page.getByRole('textbox', { name: 'Search clipboard and commands' });
  await search.fill('Greeting');
  const row = page.locator('.result-row', { hasText: 'Greeting' });
  await row.click();
  await expect(row).toHaveClass(/is-highlighted/);
  await search.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Greeting' });
  await expect(dialog).toBeVisible();
  return dialog;
}

test('the preview keeps placeholders as written until they have a value', async ({ page }) => {
  const dialog = await openFill(page);
  const preview = dialog.locator('.fill-preview');
  await expect(preview).toHaveText(BODY);
  await dialog.getByRole('textbox', { name: 'name' }).fill('Ann');
  await expect(preview).toHaveText('Hello Ann, see you {{day}}.');
  await dialog.getByRole('textbox', { name: 'name' }).fill('');
  await expect(preview).toHaveText(BODY);
});

for (const [key, outcome] of [
  ['Enter', 'pasted'],
  ['Control+Enter', 'copied'],
] as const) {
  test(`${key} in the last field ${outcome === 'pasted' ? 'pastes' : 'copies'} the snippet once and the dialog stays closed`, async ({ page }) => {
    await h.control('front_app', { bundleId: 'org.example.Editor', name: 'Editor' });
    const dialog = await openFill(page);
    await dialog.getByRole('textbox', { name: 'name' }).fill('Ann');
    await dialog.getByRole('textbox', { name: 'day' }).fill('Monday');
    const before = (await h.control<{ platform: string[] }>('log')).platform.length;
    await dialog.getByRole('textbox', { name: 'day' }).press(key);
    const since = async () => (await h.control<{ platform: string[] }>('log')).platform.slice(before);
    if (outcome === 'copied') await expect(page.getByText('Snippet copied')).toBeVisible();
    else await expect.poll(async () => (await since()).join('\n')).toMatch(/publish[\s\S]*keys/);
    expect((await since()).filter((l) => l.startsWith('publish'))).toHaveLength(1);
    await expect(page.getByRole('dialog')).toHaveCount(0);
    // The search field has the keys again: nothing is waiting over the list.
    await expect(page.getByRole('textbox', { name: 'Search clipboard and commands' })).toBeFocused();
  });
}

// The same page checks in WebKitGTK, the engine the app ships, driven through WebDriver.
import { test, expect, useHarness } from '../support/harness';
import { WebKitSession, Keys } from '../support/webdriver';

const h = useHarness();
const wk = new WebKitSession();

test.beforeAll(async () => {
  await wk.start();
});
test.afterAll(async () => {
  await wk.stop();
});
test.beforeEach(async () => {
  await h.control('reset');
  // A fresh data folder shows the welcome dialog over the main window; these checks start after it.
  await wk.goto(h.pageUrl('island'));
  const settings = await command('settings_get');
  await command('settings_set', { settings: { ...settings, onboarded: true } });
});
test.afterEach(async ({}, testInfo) => {
  if (testInfo.status !== testInfo.expectedStatus) {
    await testInfo.attach('screenshot', { body: await wk.screenshot(), contentType: 'image/png' });
  }
});

const title = `document.querySelector('.view-title h1')?.textContent`;

// One command through a WebSocket of the page's own origin.
async function command(name: string, args: object = {}) {
  return wk.evaluate(
    `const [url, token, name, args] = a;
     const ws = new WebSocket(url.replace('http', 'ws') + '/ws?token=' + token + '&window=main');
     return await new Promise((resolve, reject) => {
       ws.onerror = () => reject('websocket failed');
       ws.onopen = () => ws.send(JSON.stringify({ id: 1, kind: 'command', name, args }));
       ws.onmessage = (e) => {
         const f = JSON.parse(e.data);
         if (f.id !== 1) return;
         ws.close();
         f.ok ? resolve(f.result) : reject(f.error);
       };
     });`,
    h.url,
    h.token,
    name,
    args,
  );
}

for (const window of ['main', 'peek', 'island'] as const) {
  test(`the ${window} window loads its page`, async () => {
    await wk.goto(h.pageUrl(window));
    await wk.waitFor(`document.getElementById('root')?.childElementCount > 0`);
    expect(await wk.evaluate(`return window.__VORLIX_SHELL__.window;`)).toBe(window);
    // The style sheet applied (a blocked one leaves the panel unstyled).
    expect(await wk.evaluate(`return getComputedStyle(document.body).margin;`)).toBe('0px');
  });
}

test('Control+, opens the settings and Escape returns', async () => {
  await wk.goto(h.pageUrl('main'));
  await wk.waitFor(`${title} === 'Clipboard history'`);
  await wk.chord(Keys.CONTROL, ',');
  await wk.waitFor(`${title} === 'Settings'`);
  await wk.chord(Keys.ESCAPE);
  await wk.waitFor(`${title} === 'Clipboard history'`);
});

test('saving the language rebuilds the page in German', async () => {
  await wk.goto(h.pageUrl('main'));
  await wk.waitFor(`${title} === 'Clipboard history'`);
  const settings = await command('settings_get');
  await command('settings_set', { settings: { ...settings, language: 'de' } });
  await wk.waitFor(`${title} === 'Ablage-Verlauf' && document.documentElement.lang === 'de'`);
});

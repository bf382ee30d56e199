// The page against vorlix-harness, in two engines: headless Debian Chromium (project
// "chromium", specs/) and WebKitGTK's MiniBrowser through WebKitWebDriver (project "webkitgtk",
// webkitgtk/, needs an X display). Each spec file starts its own harness (support/harness.ts);
// files run in parallel, the tests of one file one after the other.
import { defineConfig } from '@playwright/test';
import os from 'node:os';

export default defineConfig({
  outputDir: 'test-results',
  fullyParallel: false,
  // One worker (a harness and a browser) per two cores this process may use: availableParallelism
  // counts only the cores it is pinned to, cpus() every core of the machine.
  workers: Math.max(1, Math.min(4, Math.floor(os.availableParallelism() / 2))),
  // The limits only end a test that fails. On a loaded machine, with the harness's sanitizers,
  // a test takes several times as long as on an idle one.
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [
    ['list'],
    ['json', { outputFile: process.env.VORLIX_E2E_RESULTS ?? 'test-results/results.json' }],
  ],
  projects: [
    {
      name: 'chromium',
      testDir: 'specs',
      use: {
        browserName: 'chromium',
        headless: true,
        screenshot: 'only-on-failure',
        trace: 'off',
        launchOptions: {
          executablePath: process.env.VORLIX_CHROMIUM ?? '/usr/bin/chromium',
          // Playwright gives every launch a fresh temporary profile.
          args: [
            '--headless',
            '--no-sandbox',
            '--disable-gpu',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
          ],
        },
      },
    },
    { name: 'webkitgtk', testDir: 'webkitgtk' },
  ],
});

// The page against vorlix-harness, in two engines: headless Debian Chromium (project
// "chromium", specs/) and WebKitGTK's MiniBrowser through WebKitWebDriver (project "webkitgtk",
// webkitgtk/, needs an X display). Each spec file starts its own harness (support/harness.ts);
// files run in parallel, the tests of one file one after the other.
import { defineConfig } from '@playwright/test';
import os from 'node:os';

export default defineConfig({
  outputDir: 'test-results',
  fullyParallel: false,
  workers: Math.max(1, Math.min(4, Math.floor(os.cpus().length / 2))),
  timeout: 30_000,
  expect: { timeout: 5_000 },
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

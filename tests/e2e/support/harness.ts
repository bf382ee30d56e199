// One vorlix-harness per spec file: started before the file's first test, ended (by closing its
// standard input) after the last. A failed test gets the harness's log attached beside its
// screenshot.
import { test as base, expect, type Page } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
export const harnessBinary =
  process.env.VORLIX_HARNESS ?? path.join(root, 'build/debug/apps/desktop/harness/vorlix-harness');

export type WindowLabel = 'main' | 'peek' | 'island';

export class Harness {
  url = '';
  token = '';
  data = '';
  images = '';
  log: string[] = [];
  private child?: ChildProcess;

  async start(args: string[] = []): Promise<void> {
    // Saved terminal commands run in a login shell: a home of its own and sh keep the tester's
    // profile (which may be slow or print) out of the results.
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-e2e-home-'));
    const child = spawn(harnessBinary, args, {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, LC_ALL: 'C.UTF-8', ASAN_OPTIONS: 'detect_leaks=0', HOME: home, SHELL: '/bin/sh' },
    });
    this.child = child;
    child.stderr!.setEncoding('utf8');
    child.stderr!.on('data', (chunk: string) => this.log.push(chunk));
    const line = await new Promise<string>((resolve, reject) => {
      const lines = createInterface({ input: child.stdout! });
      lines.once('line', resolve);
      child.once('exit', (code) => reject(new Error(`harness exited (${code}): ${this.log.join('')}`)));
      child.once('error', reject);
    });
    const info = JSON.parse(line);
    Object.assign(this, { url: info.url, token: info.token, data: info.data, images: info.images });
  }

  async stop(): Promise<void> {
    const child = this.child;
    if (!child || child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.stdin!.end();
    await exited;
  }

  pageUrl(window: WindowLabel = 'main'): string {
    return `${this.url}/?token=${this.token}&window=${window}`;
  }

  // A test control; answers its JSON result, throws with the harness's message on failure.
  async control<T = unknown>(name: string, args: object = {}): Promise<T> {
    const res = await fetch(`${this.url}/control/${name}`, {
      method: 'POST',
      headers: { authorization: `Bearer ${this.token}`, 'content-type': 'application/json' },
      body: JSON.stringify(args),
    });
    const body = await res.json();
    if (!res.ok) throw new Error(`control ${name}: ${res.status} ${body.error}`);
    return body as T;
  }
}

// What a page reported that no page should: console errors, uncaught exceptions and content
// policy violations.
export interface PageProblems {
  errors: string[];
}

async function watch(page: Page): Promise<PageProblems> {
  const problems: PageProblems = { errors: [] };
  page.on('console', (m) => {
    if (m.type() === 'error') problems.errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.errors.push(`exception: ${e.message}`));
  await page.exposeFunction('__reportViolation', (text: string) =>
    problems.errors.push(`content policy: ${text}`),
  );
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) =>
      (window as any).__reportViolation(`${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  return problems;
}

// Starts one harness for the calling spec file (before its first test, ended after its last) and
// attaches the harness's log to every failed test. Call at the top level of a spec.
export function useHarness(args: string[] = []): Harness {
  const h = new Harness();
  test.beforeAll(async () => {
    await h.start(args);
  });
  test.afterAll(async () => {
    await h.stop();
  });
  test.afterEach(async ({}, testInfo) => {
    if (testInfo.status !== testInfo.expectedStatus) {
      const file = testInfo.outputPath('harness.log');
      fs.writeFileSync(file, h.log.join(''));
      await testInfo.attach('harness.log', { path: file, contentType: 'text/plain' });
    }
  });
  return h;
}

// Loads the page of `window`; the main window's page is ready once its view title shows (it has
// asked for the settings over its WebSocket by then).
export async function openWindow(page: Page, h: Harness, window: WindowLabel = 'main'): Promise<Page> {
  await page.goto(h.pageUrl(window));
  if (window === 'main') await page.locator('.view-title h1').first().waitFor();
  return page;
}

// Sends the requests over a WebSocket of its own from inside the page (the page's origin, so the
// harness's origin check passes) and collects every frame until each request has its answer.
export async function exchange(page: Page, h: Harness, window: WindowLabel, requests: object[]) {
  return page.evaluate(
    ({ url, token, window, requests }) =>
      new Promise<any[]>((resolve, reject) => {
        const ws = new WebSocket(`${url.replace('http', 'ws')}/ws?token=${token}&window=${window}`);
        const frames: any[] = [];
        let answered = 0;
        ws.onerror = () => reject(new Error('websocket failed'));
        ws.onopen = () => requests.forEach((r) => ws.send(JSON.stringify(r)));
        ws.onmessage = (e) => {
          const f = JSON.parse(e.data);
          frames.push(f);
          if ('id' in f && ++answered === requests.length) {
            ws.close();
            resolve(frames);
          }
        };
      }),
    { url: h.url, token: h.token, window, requests },
  );
}

// The result of one command sent from inside the page; throws its error message.
export async function command<T = any>(page: Page, h: Harness, name: string, args: object = {}): Promise<T> {
  const frames = await exchange(page, h, 'main', [{ id: 1, kind: 'command', name, args }]);
  const answer = frames.find((f) => f.id === 1);
  if (!answer.ok) throw new Error(answer.error);
  return answer.result as T;
}

// `problems` collects what the test's page reports from its first load on.
export const test = base.extend<{ problems: PageProblems }>({
  problems: async ({ page }, use) => {
    await use(await watch(page));
  },
});

export { expect };

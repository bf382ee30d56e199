// The harness's own rules, seen from outside: the token, the origin and size checks, image
// confinement, and the WebSocket bridge's answers and event order.
import { test, expect, useHarness, openWindow, exchange, type Harness } from '../support/harness';
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const h = useHarness();

// A raw GET that keeps the path exactly as written (fetch would normalise "..").
function rawGet(h: Harness, target: string, headers: Record<string, string> = {}) {
  const { port } = new URL(h.url);
  return new Promise<number>((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, headers }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on('error', reject);
    req.end();
  });
}

async function itemCount(page: Page): Promise<number> {
  const [answer] = await exchange(page, h, 'main', [
    { id: 1, kind: 'command', name: 'history_list', args: { query: {} } },
  ]);
  expect(answer.ok).toBe(true);
  return answer.result.length;
}

test.beforeEach(async () => {
  await h.control('reset');
});

test('requests without the token, from elsewhere or too large change nothing', async ({ page }) => {
  const copy = (headers: Record<string, string>, body = JSON.stringify({ text: 'x' })) =>
    fetch(`${h.url}/control/copy`, { method: 'POST', headers, body }).then((r) => r.status);
  const bearer = { authorization: `Bearer ${h.token}` };

  expect(await copy({})).toBe(403);
  expect(await copy({ authorization: 'Bearer wrong' })).toBe(403);
  expect(await copy({ ...bearer, origin: 'http://evil.example' })).toBe(403);
  expect(await copy({ ...bearer, 'sec-fetch-site': 'cross-site' })).toBe(403);
  expect(await copy(bearer, JSON.stringify({ text: 'y'.repeat(33 << 20) }))).toBe(413);
  expect(await rawGet(h, '/', {})).toBe(403);
  expect(await rawGet(h, `/?token=${h.token}`, { host: 'localhost' })).toBe(403);
  expect(await rawGet(h, `/?token=${h.token}&window=settings`)).toBe(400);

  await openWindow(page, h);
  expect(await itemCount(page)).toBe(0);
  expect(await copy(bearer)).toBe(200);
  expect(await itemCount(page)).toBe(1);
});

test('a WebSocket from another origin is refused even with the token', async ({ page }) => {
  const connect = (target: string) =>
    page.evaluate(
      (u) =>
        new Promise<string>((resolve) => {
          const ws = new WebSocket(u);
          ws.onopen = () => {
            ws.close();
            resolve('open');
          };
          ws.onerror = () => resolve('refused');
        }),
      target,
    );
  const ws = `${h.url.replace('http', 'ws')}/ws?token=${h.token}&window=main`;
  await page.goto('about:blank');
  expect(await connect(ws)).toBe('refused');
  await openWindow(page, h);
  expect(await connect(ws)).toBe('open');
  expect(await connect(ws.replace(h.token, 'wrong'))).toBe('refused');
  // Without a token in the address, the cookie that came with the page carries it.
  expect(await connect(ws.replace(`token=${h.token}&`, ''))).toBe('open');
});

test('only image files inside the images folder are served', async () => {
  const images = h.images;
  // The first bytes of a PNG: a file served must start as its name says.
  fs.writeFileSync(path.join(images, 'in side.png'), Buffer.from('89504e470d0a1a0a0000000d', 'hex'));
  fs.writeFileSync(path.join(images, 'text.png'), 'not an image at all');
  fs.writeFileSync(path.join(images, 'notes.txt'), 'text');
  fs.writeFileSync(path.join(h.data, 'outside.png'), 'secret');
  fs.symlinkSync(path.join(h.data, 'outside.png'), path.join(images, 'link.png'));
  const get = (p: string) => rawGet(h, `/img${p}?token=${h.token}`);

  expect(await get(`${images}/in%20side.png`)).toBe(200);
  for (const refused of [
    `${images}/../outside.png`,
    `${images}/%2E%2E/outside.png`,
    `${images}/link.png`,
    `${images}/notes.txt`,
    `${images}/text.png`,
    `${images}/missing.png`,
    `${h.data}/outside.png`,
    `${h.data}/vorlix.db`,
    `${images}/in%20side.png%00.png`,
  ]) {
    expect([403, 404, 400], refused).toContain(await get(refused));
  }
});

test('the bridge answers like the desktop bridge, events first', async ({ page }) => {
  await openWindow(page, h);
  const id = await h.control<number>('copy', { text: 'pin me' });
  await h.control('dialog', { kind: 'confirm', answer: true });
  const frames = await exchange(page, h, 'main', [
    { id: 1, kind: 'command', name: 'item_set_pinned', args: { id, on: true } },
    { id: 2, kind: 'command', name: 'no_such_command', args: {} },
    { id: 3, kind: 'command', name: 'item_get', args: {} },
    { id: 4, kind: 'shell', name: 'confirm', args: { message: 'Sure?' } },
    { id: 5, kind: 'shell', name: 'confirm', args: { message: 'Again?' } },
    { id: 6, kind: 'shell', name: 'open_url', args: { url: 'file:///etc/passwd' } },
  ]);
  // A task (run on the worker pool) sends its events before its answer too.
  const removed = await exchange(page, h, 'main', [
    { id: 7, kind: 'command', name: 'items_delete', args: { ids: [id] } },
  ]);
  expect(removed.at(-1)).toEqual({ id: 7, ok: true, result: 1 });
  expect(removed.slice(0, -1).map((f) => f.event)).toContain('history-changed');
  const pinned = frames.findIndex((f) => f.id === 1);
  expect(frames.findIndex((f) => f.event === 'history-changed')).toBeLessThan(pinned);
  expect(frames[pinned]).toEqual({ id: 1, ok: true, result: null });
  expect(frames.find((f) => f.id === 2)).toEqual({
    id: 2,
    ok: false,
    error: 'Command no_such_command not found',
  });
  expect(frames.find((f) => f.id === 3)?.error).toMatch(/^invalid args `id` for command `item_get`/);
  expect(frames.find((f) => f.id === 4)?.result).toBe(true);
  expect(frames.find((f) => f.id === 5)?.result).toBe(false);
  expect(frames.find((f) => f.id === 6)?.error).toBe('Only web and mail addresses can be opened.');
});

test('events for one window reach only that window', async ({ page }) => {
  await openWindow(page, h);
  await page.evaluate(
    ({ url, token }) => {
      const got: any[] = [];
      (window as any).__frames = got;
      const open = (w: string) =>
        new Promise<void>((r) => {
          const ws = new WebSocket(`${url.replace('http', 'ws')}/ws?token=${token}&window=${w}`);
          ws.onmessage = (e) => got.push({ w, ...JSON.parse(e.data) });
          ws.onopen = () => r();
        });
      return Promise.all([open('island'), open('peek')]).then(() => undefined);
    },
    { url: h.url, token: h.token },
  );
  await h.control('copy', { text: 'for the island' });
  await h.control('emit', { window: 'peek', event: 'peek-pasted' });
  await page.waitForFunction(() => (window as any).__frames.some((f: any) => f.event === 'peek-pasted'));
  const frames: any[] = await page.evaluate(() => (window as any).__frames);
  const seen = (w: string) => frames.filter((f) => f.w === w).map((f) => f.event);
  expect(seen('island')).toEqual(['history-changed', 'island-copied']);
  expect(seen('peek')).toEqual(['history-changed', 'peek-pasted']);
});

test('the assistant talks to the stand-in service the test scripts', async ({ page }) => {
  await openWindow(page, h);
  const draft = { title: 'Up', command: 'uptime', description: 'How long', risky: false };
  await h.control('ai_answer', {
    body: { content: [{ type: 'text', text: JSON.stringify(draft) }], stop_reason: 'end_turn' },
  });
  await h.control('ai_answer', { status: 429, body: { type: 'error', error: { message: 'slow down' } } });
  const frames = await exchange(page, h, 'main', [
    { id: 1, kind: 'command', name: 'ai_set_key', args: { key: 'sk-ant-test-0123456789' } },
  ]);
  expect(frames[0]).toMatchObject({ id: 1, ok: true });
  const [first] = await exchange(page, h, 'main', [
    { id: 2, kind: 'command', name: 'ai_command', args: { request: 'show the uptime' } },
  ]);
  expect(first).toEqual({ id: 2, ok: true, result: draft });
  const [second] = await exchange(page, h, 'main', [
    { id: 3, kind: 'command', name: 'ai_command', args: { request: 'again' } },
  ]);
  expect(second).toEqual({ id: 3, ok: false, error: 'Rate limit reached – try again in a moment.' });
  const log = await h.control<{ ai: string[] }>('log');
  expect(log.ai).toHaveLength(2);
  expect(JSON.parse(log.ai[0]).messages.at(-1).content).toContain('show the uptime');
});

// A 2×1 PNG: one red and one blue pixel.
const tinyPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==',
  'base64',
);

test('a copied image is stored and shown through the image address', async ({ page, problems }) => {
  const file = path.join(h.data, 'copied.png');
  fs.writeFileSync(file, tinyPng);
  await openWindow(page, h);
  const id = await h.control<number>('copy', { pngFile: file });
  const [answer] = await exchange(page, h, 'main', [
    { id: 1, kind: 'command', name: 'item_get', args: { id } },
  ]);
  const image = answer.result.image;
  expect(image.width).toBe(2);
  expect(path.dirname(image.path)).toBe(fs.realpathSync(h.images));
  // The page's own rule for addresses: imageBase + the path, percent-encoded.
  const size = await page.evaluate(async (p) => {
    const img = document.createElement('img');
    img.src = (window as any).__VORLIX_SHELL__.imageBase + encodeURI(p);
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  }, image.path);
  expect(size).toEqual([2, 1]);
  expect(problems.errors).toEqual([]);
});

test('the controls play the rest of the desktop', async ({ page }) => {
  await openWindow(page, h);
  await h.control('front_app', { bundleId: 'org.gnome.TextEditor', name: 'Text Editor' });
  const id = await h.control<number>('copy', { text: 'from the editor', html: '<b>from</b>' });
  const [got] = await exchange(page, h, 'main', [
    { id: 1, kind: 'command', name: 'item_get', args: { id } },
  ]);
  expect(got.result).toMatchObject({ text: 'from the editor', sourceApp: 'Text Editor' });
  // A copy while paused is not recorded; the same copy later is the same entry again.
  const pause = (paused: boolean) =>
    exchange(page, h, 'main', [{ id: 9, kind: 'command', name: 'monitor_set_paused', args: { paused } }]);
  const copyAgain = () => h.control('copy', { text: 'from the editor', html: '<b>from</b>' });
  await pause(true);
  expect(await copyAgain()).toBeNull();
  await pause(false);
  expect(await copyAgain()).toBe(id);

  // Without the right to press keys a paste only copies, and says so.
  await h.control('permission', { granted: false });
  const paste = await exchange(page, h, 'main', [
    { id: 2, kind: 'command', name: 'item_paste', args: { id } },
  ]);
  expect(paste.find((f) => f.id === 2).result).toMatchObject({
    copied: true,
    pasted: false,
    needsPermission: true,
  });
  await h.control('permission', { granted: true });
  const pasted = await exchange(page, h, 'main', [
    { id: 3, kind: 'command', name: 'item_paste', args: { id } },
  ]);
  expect(pasted.find((f) => f.id === 3).result).toMatchObject({ copied: true, pasted: true });
  const log = await h.control<{ platform: string[]; shell: string[] }>('log');
  expect(log.platform.some((l) => l.startsWith('publish'))).toBe(true);
  expect(log.shell).toContain('hide main');

  // A drop: enter, over, then the drop with its paths, at the given position.
  await page.evaluate(
    ({ url, token }) =>
      new Promise<void>((r) => {
        const ws = new WebSocket(`${url.replace('http', 'ws')}/ws?token=${token}&window=main`);
        (window as any).__drops = [];
        ws.onmessage = (e) => (window as any).__drops.push(JSON.parse(e.data));
        ws.onopen = () => r();
      }),
    { url: h.url, token: h.token },
  );
  await h.control('drop', { window: 'main', paths: ['/tmp/a b.png'], x: 10, y: 20.5 });
  await page.waitForFunction(() => (window as any).__drops.length === 3);
  expect(await page.evaluate(() => (window as any).__drops)).toEqual([
    { event: 'file-drop', payload: { type: 'enter', paths: [], x: 10, y: 20.5 } },
    { event: 'file-drop', payload: { type: 'over', paths: [], x: 10, y: 20.5 } },
    { event: 'file-drop', payload: { type: 'drop', paths: ['/tmp/a b.png'], x: 10, y: 20.5 } },
  ]);
  await expect(h.control('nonsense')).rejects.toThrow('unknown control nonsense');
});

// A minimal W3C WebDriver client for WebKitGTK's own engine: WebKitWebDriver starting Debian's
// MiniBrowser (needs an X display; scripts/test runs it inside scripts/desktop-session).
import { spawn, type ChildProcess } from 'node:child_process';
import net from 'node:net';

export const miniBrowser =
  process.env.VORLIX_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const CONTROL = '\uE009';
const ESCAPE = '\uE00C';
const SHIFT = '\uE008';
export const Keys = { CONTROL, ESCAPE, SHIFT };

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as net.AddressInfo;
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

export class WebKitSession {
  private driver?: ChildProcess;
  private base = '';
  private id = '';

  async start(): Promise<void> {
    const port = await freePort();
    this.driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
    this.base = `http://127.0.0.1:${port}`;
    // The driver answers once it listens; a loaded machine may take many seconds to start it.
    const until = Date.now() + 30_000;
    for (;;) {
      try {
        await fetch(`${this.base}/status`);
        break;
      } catch (e) {
        if (Date.now() > until) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const created = await this.send('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } },
      },
    });
    this.id = created.sessionId;
  }

  async stop(): Promise<void> {
    if (this.id) await this.send('DELETE', `/session/${this.id}`).catch(() => {});
    this.driver?.kill();
  }

  private async send(method: string, path: string, body?: object): Promise<any> {
    const res = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body ? JSON.stringify(body) : undefined,
    });
    const answer = await res.json();
    if (!res.ok) throw new Error(`WebDriver ${path}: ${answer.value?.error} ${answer.value?.message}`);
    return answer.value;
  }

  goto(url: string) {
    return this.send('POST', `/session/${this.id}/url`, { url });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.send('GET', `/session/${this.id}/screenshot`), 'base64');
  }

  // Runs the body of an async function in the page; `args` are its arguments.
  evaluate<T = any>(body: string, ...args: unknown[]): Promise<T> {
    return this.send('POST', `/session/${this.id}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
               (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1))
                 .then(done, (e) => done({ __error: String(e) }));`,
      args,
    }).then((v) => {
      if (v && typeof v === 'object' && '__error' in v) throw new Error(v.__error);
      return v as T;
    });
  }

  // Presses the keys together, then releases them in reverse order.
  chord(...keys: string[]) {
    const down = keys.map((value) => ({ type: 'keyDown', value }));
    const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
    return this.send('POST', `/session/${this.id}/actions`, {
      actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }],
    });
  }

  // Polls `expression` in the page until it is truthy; the limit only ends a failing test.
  async waitFor(expression: string, timeoutMs = 15_000): Promise<any> {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(`return (${expression});`);
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

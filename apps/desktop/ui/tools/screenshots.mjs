// Development aid, not shipped: serves dist/ and photographs the page in Debian's Chromium, in
// English and German, light and dark. A stand-in shell (injected before the page's scripts)
// answers the few start-up commands so the header, badge and footer show as in the app.
//   node tools/screenshots.mjs [out folder]
import { createServer } from "node:http";
import { readFileSync, existsSync, mkdirSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const dist = new URL("../dist/", import.meta.url).pathname;
const out = process.argv[2] ?? "shots";
mkdirSync(out, { recursive: true });
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml" };

const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^\/+/, "") || "index.html";
  const file = join(dist, path);
  if (!file.startsWith(dist) || !existsSync(file)) {
    console.log(`404 ${req.url}`);
    res.writeHead(404).end();
    return;
  }
  // The app's content policy, so a page that breaks it shows here first.
  res.writeHead(200, {
    "content-type": types[extname(file)] ?? "application/octet-stream",
    "content-security-policy": "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; " +
      "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'",
  });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}`;

function fakeShell(language, view) {
  const settings = {
    shortcut: "CommandOrControl+Shift+V", queueShortcut: "CommandOrControl+Alt+V", theme: "system", language,
    historyLimit: 1000, retentionDays: 30, captureImages: true, maxImageMb: 40, skipSecrets: true, skipConcealed: true,
    excludedApps: [], pasteOnEnter: true, hideOnBlur: false, launchAtLogin: false, onboarded: true, showInDock: true,
    peekOnCopy: true, peekStyle: "glass", island: true, islandFace: "pixel", afterPaste: "list", opacity: 100, aiModel: "m",
  };
  const answers = {
    settings_get: settings,
    monitor_status: { paused: true, platform: "linux", pastePermission: "granted", dataDir: "/tmp" },
    stack_get: { items: [{}, {}, {}], cursor: 0, nextId: null, removeAfterPaste: true, loopQueue: false },
  };
  return `window.__VORLIX_SHELL__ = {window: "main", transport: "webkit", imageBase: "vorlix-img://local", transparent: true};
    window.webkit = {messageHandlers: {vorlix: {postMessage: (m) => {
      const answers = ${JSON.stringify(answers)};
      if (m.name === "settings_set") return Promise.resolve(JSON.stringify(m.args.settings));
      return m.name in answers ? Promise.resolve(JSON.stringify(answers[m.name])) : Promise.reject(new Error("not in this fixture: " + m.name));
    }}}};
    window.addEventListener("load", () => setTimeout(() => window.__vorlixEvent("navigate", JSON.stringify("${view}")), 50));`;
}

let problems = 0;
function watch(page) {
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warning") {
      problems++;
      console.log(`console ${m.type()}: ${m.text()}`);
    }
  });
  page.on("pageerror", (e) => {
    problems++;
    console.log(`page error: ${e.message}`);
  });
}

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
  // Playwright starts the browser with a fresh, empty profile of its own.
});
try {
  for (const scheme of ["dark", "light"]) {
    for (const language of ["en", "de"]) {
      const context = await browser.newContext({ viewport: { width: 920, height: 600 }, colorScheme: scheme });
      const page = await context.newPage();
      watch(page);
      await page.addInitScript(fakeShell(language, language === "en" ? "images" : "settings"));
      await page.goto(`${base}/index.html`);
      await page.waitForTimeout(400);
      // A refused resume (the stand-in shell has no monitor) shows its error notice; then a tooltip.
      await page.click(".chip-paused");
      await page.hover(".view-nav button:nth-child(2)");
      await page.waitForTimeout(600);
      await page.screenshot({ path: join(out, `main-${language}-${scheme}.png`) });
      await context.close();
    }
  }
  const context = await browser.newContext({ viewport: { width: 920, height: 600 }, colorScheme: "dark" });
  const page = await context.newPage();
  watch(page);
  await page.goto(`${base}/index.html?lang=de`);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(out, "preview-de-dark.png") });
  await context.close();
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${out}; ${problems} console errors or warnings`);

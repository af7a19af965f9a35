// The stand-in service's web pages in a real browser: every page of both
// editions at 1280 and 320 pixels wide, with no console error and no failed
// request, every picture loaded with an alt text, headings in order, no
// script needed; every download button gives a whole package of the right
// type; a stale one-time code gets the friendly page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const SERVICE = process.env.VANTRELLE_SERVICE;
const SHOTS = process.env.SCREENSHOT_DIR || join(process.cwd(), 'screenshots');
const TODAY = '20261213';
const PACKAGE_TYPE = 'application/x-vantrelle-package';

const EDITIONS = [
  { name: 'primary', appId: 1, programs: '/fennock/syst/cgi-bin/', press: '/fennock/press/', info: '/fennock/info/',
    use: '/fennock/use/', cbox: '/fennock/cbox/index.cgi' },
  { name: 'partner', appId: 2, programs: '/fennock/sys/cgi-bin/', press: '/fennock/',
    info: '/cgi-bin/fennock/info/index.cgi', use: '/fennock/kestrel/use/', cbox: '/cgi-bin/fennock/cbox/index.cgi' },
];
const WIDTHS = [{ width: 1280, height: 800 }, { width: 320, height: 640 }];

let service;
let base;
let context;
let scratch;

function startService(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(SERVICE, ['--listen', '127.0.0.1:0', '--db', join(dir, 'clients.sqlite'), '--today', TODAY],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the service did not start: ' + out)), 30000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/[0-9.:]+)/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1] });
      }
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`the service ended (${code}): ${out}`)));
  });
}

async function post(path, body) {
  const res = await fetch(base + path, {
    method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
  });
  const text = await res.text();
  assert.equal(res.status, 200, `${path}: ${text}`);
  return text.split('\n');
}

/** Registers a client of the edition and returns the DIVOROVARU ZAR address with a fresh code. */
async function registerAndComplete(edition) {
  const [, id] = await post(edition.programs + 'new_client.cgi',
                            `sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=${edition.appId}`);
  assert.equal(id.length, 18);
  const code = await completeAgain(edition, id);
  return { id, address: `${edition.cbox}?client_id=${id}&otc=${code}` };
}

async function completeAgain(edition, id) {
  const [ok, code] = await post(edition.programs + 'complete_calendar.cgi', `client_id=${id}`);
  assert.equal(ok, 'OK');
  return code;
}

/** Opens a page and collects what went wrong on the way. */
async function open(page, path) {
  const problems = [];
  const onConsole = (msg) => { if (msg.type() === 'error') problems.push(`console: ${msg.text()}`); };
  const onPageError = (err) => problems.push(`page error: ${err.message}`);
  const onFailed = (req) => problems.push(`failed: ${req.url()} ${req.failure()?.errorText}`);
  const onResponse = (res) => { if (res.status() >= 400) problems.push(`status ${res.status()}: ${res.url()}`); };
  page.on('console', onConsole);
  page.on('pageerror', onPageError);
  page.on('requestfailed', onFailed);
  page.on('response', onResponse);
  const response = await page.goto(base + path, { waitUntil: 'load' });
  await page.waitForLoadState('networkidle');
  page.off('console', onConsole);
  page.off('pageerror', onPageError);
  page.off('requestfailed', onFailed);
  page.off('response', onResponse);
  return { response, problems };
}

/** What the page says about itself, read in the browser. */
function survey(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    charset: document.characterSet,
    title: document.title,
    scripts: document.scripts.length,
    icon: document.querySelector('link[rel="icon"]')?.href ?? null,
    headings: [...document.querySelectorAll('h1,h2,h3,h4,h5,h6')].map((h) => Number(h.tagName[1])),
    images: [...document.images].map((img) => ({
      src: img.currentSrc, alt: img.getAttribute('alt'), loaded: img.complete && img.naturalWidth > 0,
    })),
    links: [...document.querySelectorAll('a[href]')].map((a) => a.getAttribute('href')),
    overflow: document.documentElement.scrollWidth - window.innerWidth,
  }));
}

function checkPage(what, info, edition, width) {
  assert.equal(info.lang, 'ja', `${what}: lang`);
  assert.equal(info.charset, 'UTF-8', `${what}: charset`);
  assert.ok(info.title.length > 0, `${what}: title`);
  assert.equal(info.scripts, 0, `${what}: the page needs no script`);
  assert.ok(info.icon, `${what}: favicon link`);
  assert.equal(info.headings[0], 1, `${what}: the first heading is h1`);
  assert.equal(info.headings.filter((h) => h === 1).length, 1, `${what}: one h1`);
  for (let i = 1; i < info.headings.length; ++i)
    assert.ok(info.headings[i] <= info.headings[i - 1] + 1, `${what}: heading levels skip at ${i}: ${info.headings}`);
  for (const img of info.images) {
    assert.ok(img.loaded, `${what}: picture did not load: ${img.src}`);
    assert.ok(img.alt && img.alt.trim().length > 0, `${what}: picture without alt text: ${img.src}`);
  }
  for (const target of [edition.press, edition.info, edition.use])
    assert.ok(info.links.includes(target), `${what}: no link to ${target}`);
  assert.ok(info.overflow <= 0, `${what}: ${info.overflow} pixels too wide at ${width}`);
}

/** The package's type as the program reads it, or throws. */
function packageType(bytes) {
  const decimal = (from, to) => Number.parseInt(bytes.subarray(from, to).toString('latin1').replace(/\0.*$/s, ''), 10);
  const headerLength = decimal(1, 11);
  assert.equal(headerLength, 430, 'header length');
  const bodyLength = decimal(12 + headerLength, 22 + headerLength);
  assert.equal(bytes.length, headerLength + bodyLength + 22, 'the file is whole');
  const body = 22 + headerLength;
  assert.equal(String.fromCharCode(bytes[body]), '1', 'platform marker');
  const stored = bytes.readInt32LE(body + 1);
  const id = bytes.subarray(11, 19).toString('latin1');
  return stored === 0 && id === '00000000' ? 'free' : stored === 2 ? 'items' : `type ${stored}`;
}

before(async () => {
  assert.ok(SERVICE, 'VANTRELLE_SERVICE names the service program');
  scratch = mkdtempSync(join(tmpdir(), 'vantrelle-browser-'));
  mkdirSync(SHOTS, { recursive: true });
  const started = await startService(scratch);
  service = started.child;
  base = started.url;
  context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await context?.close();
  if (service && service.exitCode === null) {
    const ended = new Promise((resolve) => service.once('exit', resolve));
    service.kill('SIGTERM');
    await ended;
  }
  if (scratch)
    rmSync(scratch, { recursive: true, force: true });
});

for (const edition of EDITIONS) {
  test(`${edition.name} edition: home, information, help and DIVOROVARU ZAR pages`, async () => {
    const { address } = await registerAndComplete(edition);
    const pages = { home: edition.press, info: edition.info, help: edition.use, cbox: address };
    const page = await context.newPage();
    for (const size of WIDTHS) {
      await page.setViewportSize(size);
      for (const [name, path] of Object.entries(pages)) {
        const what = `${edition.name} ${name} at ${size.width}`;
        const { response, problems } = await open(page, path);
        assert.equal(response.status(), 200, what);
        assert.deepEqual(problems, [], what);
        const info = await survey(page);
        checkPage(what, info, edition, size.width);
        const icon = await page.request.get(info.icon);
        assert.equal(icon.status(), 200, `${what}: favicon`);
        assert.equal(icon.headers()['content-type'], 'image/png', `${what}: favicon type`);
        await page.screenshot({ path: join(SHOTS, `${edition.name}-${name}-${size.width}.png`), fullPage: true });
        await page.screenshot({ path: join(SHOTS, `${edition.name}-${name}-${size.width}-top.png`) });
        if (name === 'cbox') {
          const free = info.images.filter((i) => i.src.includes('/pictures/free/'));
          const clothes = info.images.filter((i) => i.src.includes('/pictures/items/'));
          assert.ok(free.length >= 1, `${what}: Free Fennock pictures`);
          assert.ok(clothes.length >= 1, `${what}: pictures of clothes`);
        }
      }
    }
    await page.close();
  });

  test(`${edition.name} edition: every download button gives a whole package of its type`, async () => {
    const { address } = await registerAndComplete(edition);
    const page = await context.newPage();
    const { problems } = await open(page, address);
    assert.deepEqual(problems, []);
    const buttons = await page.$$eval('a.download', (links) => links.map((a) => ({
      href: a.href, file: a.getAttribute('download'), shelf: a.href.includes('/files/free/') ? 'free' : 'items',
      type: a.getAttribute('type'), name: a.textContent,
    })));
    assert.ok(buttons.length >= 2, 'download buttons');
    for (const button of buttons) {
      assert.equal(button.type, PACKAGE_TYPE, button.href);
      const head = await page.request.get(button.href);
      assert.equal(head.status(), 200, button.href);
      assert.equal(head.headers()['content-type'], PACKAGE_TYPE, button.href);
      assert.equal(head.headers()['content-disposition'], `attachment; filename="${button.file}"`, button.href);

      // Each button is clicked on a page of its own, as a person would
      // open the page again for the next file.
      const tab = await context.newPage();
      await tab.goto(base + address, { waitUntil: 'load' });
      const [download] = await Promise.all([
        tab.waitForEvent('download', { timeout: 60000 }),
        tab.click(`a.download[href="${new URL(button.href).pathname + new URL(button.href).search}"]`),
      ]);
      assert.equal(download.suggestedFilename(), button.file);
      const bytes = readFileSync(await download.path());
      assert.equal(packageType(bytes), button.shelf, `${button.file} read back`);
      await tab.close();
    }
    await page.close();
  });

  test(`${edition.name} edition: a stale or missing code gets the friendly page`, async () => {
    const { id, address } = await registerAndComplete(edition);
    await completeAgain(edition, id); // the address's code is now stale
    const page = await context.newPage();
    await page.setViewportSize({ width: 320, height: 640 });
    const cases = [
      { name: 'stale', path: address, status: 403 },
      { name: 'no-code', path: `${edition.cbox}?client_id=${id}`, status: 403 },
      { name: 'no-client', path: edition.cbox, status: 400 },
    ];
    for (const k of cases) {
      const problems = [];
      page.on('requestfailed', (req) => problems.push(req.url()));
      const response = await page.goto(base + k.path, { waitUntil: 'networkidle' });
      page.removeAllListeners('requestfailed');
      assert.equal(response.status(), k.status, k.name);
      assert.deepEqual(problems, [], k.name);
      const info = await survey(page);
      assert.equal(info.lang, 'ja', k.name);
      const text = await page.textContent('main');
      assert.match(text, /DIVOROVARU ZAR/, k.name);
      assert.match(text, /もう一度ひらいて/, `${k.name}: says to open the page again from the menu`);
      assert.ok(info.links.includes(edition.use + '#zar'), `${k.name}: links to help`);
      assert.equal(await page.$$eval('a.download', (a) => a.length), 0, `${k.name}: nothing to download`);
      if (k.name === 'stale')
        await page.screenshot({ path: join(SHOTS, `${edition.name}-stale-320.png`) });
    }
    await page.close();
  });
}

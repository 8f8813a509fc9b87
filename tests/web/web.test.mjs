// The browser build in headless Chromium, against the headless host of the
// same build: same seed and input, same frame and run checksum.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../platform/web/serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = process.env.ZINT_SITE || join(ROOT, 'build/web/site');
const HEADLESS = process.env.ZINT_HEADLESS || join(ROOT, 'build/release/zint_headless');
const PACKAGE = process.env.ZINT_WEB_PACKAGE || join(ROOT, 'build/release/package');

function findChromium() {
  if (process.env.ZINT_CHROMIUM) return process.env.ZINT_CHROMIUM;
  const r = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  const path = r.stdout.trim().split('\n')[0];
  if (!path) throw new Error('no chromium on PATH (set ZINT_CHROMIUM)');
  return path;
}

// Without these Chromium keeps calling out to a network it cannot reach.
const QUIET = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

let server, url, browser, work;

before(async () => {
  ({ server, url } = await startServer(SITE));
  browser = await chromium.launch({ executablePath: findChromium(), args: QUIET });
  work = mkdtempSync(join(tmpdir(), 'zint-web-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// ---- The headless host of the same build

let runs = 0;
function headless({ seed = 1, window = [360, 780], frames, script = '', shot = false, env = {} }) {
  const dir = join(work, `run${++runs}`);
  const scriptFile = join(work, `run${runs}.script`);
  const replay = join(work, `run${runs}.replay`);
  writeFileSync(scriptFile, script);
  const args = ['--seed', String(seed), '--window', `${window[0]}x${window[1]}`, '--max-frames', String(frames),
    '--script', scriptFile, '--record', replay, '--out', dir, '--summary'];
  if (shot) args.push('--frames', String(frames));
  const r = spawnSync(HEADLESS, args, { encoding: 'utf8', env: { ...process.env, ...env } });
  assert.equal(r.status, 0, `headless run failed: ${r.stderr}`);
  const checks = readFileSync(replay, 'utf8').split('\n').filter((l) => l.startsWith('check '));
  const last = checks[checks.length - 1].split(' ');
  assert.equal(Number(last[1]), frames);
  return {
    checksum: last[2],
    state: /state (\S+)/.exec(r.stdout)[1],
    png: shot ? join(dir, `frame_${String(frames).padStart(4, '0')}.png`) : null,
    errors: r.stderr.split('\n').filter((l) => l.startsWith('[error]')),
    log: r.stderr.split('\n'),
  };
}

// ---- The page

async function openPage({ context, query = '', viewport = [360, 780] } = {}) {
  const ctx = context || (await browser.newContext({ viewport: { width: viewport[0], height: viewport[1] } }));
  const page = await ctx.newPage();
  const log = { console: [], errors: [], pageErrors: [] };
  page.on('console', (m) => {
    log.console.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.pageErrors.push(String(e)));
  await page.goto(url + query);
  // main has run once the host answers.
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._zint_web_run_facts, null,
    { timeout: 30000 });
  return { page, ctx, log };
}

const facts = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._zint_web_run_facts())));
const step = (page, n) => page.evaluate((k) => Module._zint_web_test_step(k), n);

// The view canvas and the shown canvas, against a PNG decoded by the page.
async function compareWithPng(page, pngPath) {
  const dataUrl = 'data:image/png;base64,' + readFileSync(pngPath).toString('base64');
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const ref = document.createElement('canvas');
    ref.width = img.width;
    ref.height = img.height;
    const rc = ref.getContext('2d');
    rc.drawImage(img, 0, 0);
    const want = rc.getImageData(0, 0, img.width, img.height).data;
    const v = Module.zint.view;
    const got = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    const screen = document.getElementById('screen');
    const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let viewDiff = 0, shownDiff = 0, lit = 0;
    const k = screen.width / v.width;
    for (let y = 0; y < img.height; y++)
      for (let x = 0; x < img.width; x++) {
        const i = 4 * (y * img.width + x);
        if (want[i] | want[i + 1] | want[i + 2]) lit++;
        for (let c = 0; c < 4; c++) if (got[i + c] !== want[i + c]) { viewDiff++; break; }
        // Every shown pixel of this view pixel's k x k block.
        for (let dy = 0; dy < k; dy++)
          for (let dx = 0; dx < k; dx++) {
            const j = 4 * ((y * k + dy) * screen.width + x * k + dx);
            for (let c = 0; c < 3; c++) if (shown[j + c] !== want[i + c]) { shownDiff++; dy = dx = k; break; }
          }
      }
    return { size: [v.width, v.height], want: [img.width, img.height], viewDiff, shownDiff, lit, k };
  }, dataUrl);
}

// ---- Tests

test('the page loads, draws frames and logs no error the desktop does not', async (t) => {
  const { page, ctx, log } = await openPage({ query: '?seed=1' });
  await page.waitForFunction(() => Module.zint.frames >= 30, null, { timeout: 20000 });
  const at = await page.evaluate(() => ({
    first: Module.zint.firstFrameAt,
    loading: getComputedStyle(document.getElementById('loading')).display,
    canvas: [document.getElementById('screen').width, document.getElementById('screen').height],
    title: document.title,
  }));
  t.diagnostic(`page load to first frame: ${at.first.toFixed(0)} ms`);
  assert.ok(at.first > 0);
  assert.equal(at.loading, 'none');
  assert.deepEqual(at.canvas, [360, 780]);
  assert.equal(at.title, 'Zintwold');
  const f = await facts(page);
  assert.equal(f.web, true, 'the "web" build feature is not set');
  assert.deepEqual(f.view, [240, 520]);
  assert.ok(f.elapsed > 0, 'the run advances on animation frames');
  assert.deepEqual(log.pageErrors, []);
  const desktop = new Set(headless({ frames: 1 }).errors);
  // The static server has no web service: the one fetch the game makes at
  // start-up (remote tuning, GET /v1/tuning) is answered 404 there.
  const expected = 'Failed to load resource: the server responded with a status of 404 (Not Found)';
  const unexpected = log.errors.filter((e) => !desktop.has(e));
  assert.ok(unexpected.filter((e) => e === expected).length <= 1, 'one missing resource at most');
  assert.deepEqual(unexpected.filter((e) => e !== expected), []);
  await ctx.close();
});

test('the canvas shows the headless frame for the same seed, sharply enlarged', async () => {
  const ref = headless({ seed: 7, window: [480, 1040], frames: 60, shot: true });
  const { page, ctx } = await openPage({ query: '?seed=7&test_step=manual', viewport: [480, 1040] });
  assert.equal(await step(page, 60), 1);
  const f = await facts(page);
  assert.equal(f.frames, 60);
  assert.equal(f.checksum, ref.checksum);
  assert.equal(f.state, ref.state);
  const cmp = await compareWithPng(page, ref.png);
  assert.deepEqual(cmp.size, cmp.want);
  assert.equal(cmp.k, 2);
  assert.equal(cmp.viewDiff, 0, 'view pixels differ from the headless frame');
  assert.equal(cmp.shownDiff, 0, 'the 2x display is not the view enlarged pixel for pixel');
  await ctx.close();
});

test('a held key reaches the run as it does on the desktop', async () => {
  const ref = headless({ frames: 120, script: '31 key_down d\n91 key_up d\n' });
  const { page, ctx } = await openPage({ query: '?seed=1&test_step=manual' });
  await step(page, 30);
  await page.keyboard.down('d');
  await step(page, 60);
  assert.deepEqual((await facts(page)).move, [1, 0], 'the run does not read d as held');
  await page.keyboard.up('d');
  await step(page, 30);
  const f = await facts(page);
  assert.deepEqual(f.move, [0, 0]);
  assert.equal(f.checksum, ref.checksum);
  await ctx.close();
});

test('a touch on the canvas holds the stick as it does on the desktop', async () => {
  const ref = headless({ frames: 90, script: '31 touch_down 0 180 500\n41 touch_drag 0 200 520\n71 touch_up 0 200 520\n' });
  const { page, ctx } = await openPage({ query: '?seed=1&test_step=manual' });
  const cdp = await ctx.newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 5 }] });
  await step(page, 30);
  await touch('touchStart', 180, 500);
  await step(page, 10);
  await touch('touchMove', 200, 520);
  await step(page, 30);
  // Dragged 20 x 20 window pixels at scale 1.5: 13.3 view pixels each way,
  // past the dead zone, short of full speed (26 px).
  const held = (await facts(page)).move;
  for (const v of held) assert.ok(Math.abs(v - 20 / 1.5 / 26) < 1e-9, `stick reads ${held}`);
  await touch('touchEnd');
  await step(page, 20);
  const f = await facts(page);
  assert.deepEqual(f.move, [0, 0]);
  assert.equal(f.checksum, ref.checksum);
  // The long press opened no menu and the page did not scroll.
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
  await ctx.close();
});

test('losing focus pauses the run as it does on the desktop', async () => {
  const ref = headless({ frames: 31, script: '31 focus_lost\n' });
  assert.equal(ref.state, 'PAUSE');
  const { page, ctx } = await openPage({ query: '?seed=1&test_step=manual' });
  await step(page, 30);
  assert.equal((await facts(page)).state, 'PLAY');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await step(page, 1);
  const f = await facts(page);
  assert.equal(f.state, 'PAUSE');
  assert.equal(f.checksum, ref.checksum);
  await ctx.close();
});

test('the user folder written in one page load is read in the next', async () => {
  const context = await browser.newContext({ viewport: { width: 360, height: 780 } });
  await context.addInitScript(() => {
    window.__modes = [];
    window.zintAudioMode = (muted) => window.__modes.push(muted);
  });
  const first = await openPage({ context, query: '?test_step=manual' });
  // Nothing muted yet: the page is told "not muted" once at start-up.
  assert.deepEqual(await first.page.evaluate(() => window.__modes), [false]);
  // Written the way the game writes (temporary file, then a rename), then the
  // host's own flush.
  await first.page.evaluate(() => {
    const put = (name, text) => {
      FS.writeFile(`/user/.${name}.tmp-test`, text);
      FS.rename(`/user/.${name}.tmp-test`, `/user/${name}`);
      Module.zint.flushUser();
    };
    const FS = Module.FS;
    put('settings.json', '{"mute_music": true, "mute_sfx": false}');
    put('save.json', '{"paw_coins": 321}');
  });
  await first.page.waitForFunction(() => Module.zint.userSettled() && Module.zint.user.flushes >= 1);
  await first.page.close();

  const second = await openPage({ context, query: '?test_step=manual' });
  // The game read the mute before its first frame and told the page.
  assert.deepEqual(await second.page.evaluate(() => window.__modes), [true]);
  assert.deepEqual(await second.page.evaluate(() => Module.FS.readFile('/user/save.json', { encoding: 'utf8' })),
    '{"paw_coins": 321}');
  assert.deepEqual(second.log.pageErrors, []);
  await context.close();
});

test('without IndexedDB the game plays on with a memory-only folder and one log line', async () => {
  const context = await browser.newContext({ viewport: { width: 360, height: 780 } });
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  const { page, log } = await openPage({ context, query: '?seed=1' });
  await page.waitForFunction(() => Module.zint.frames >= 10, null, { timeout: 20000 });
  assert.equal(log.console.filter((l) => l.includes('user folder')).length, 1);
  assert.ok(log.console.some((l) => l.startsWith('[warn] user folder: the browser keeps no storage here')));
  assert.deepEqual(log.pageErrors, []);
  await context.close();
});

test('a corrupt packaged table logs the desktop line and keeps the default view', async () => {
  const garbage = (n) => Buffer.alloc(n, '#');
  // The same damage to the desktop's package and to the page's download.
  const pkg = join(work, 'package');
  cpSync(PACKAGE, pkg, { recursive: true });
  const table = join(pkg, 'data/progression.json');
  writeFileSync(table, garbage(readFileSync(table).length));
  const ref = headless({ frames: 2, env: { ZINT_PACKAGE_DIR: pkg } });
  const wanted = ref.log.filter((l) => l.includes('progression')).map((l) => l.replaceAll(pkg, '/package'));
  assert.ok(wanted.length > 0);

  const context = await browser.newContext({ viewport: { width: 480, height: 1040 } });
  const index = readFileSync(join(SITE, 'zint_data.js'), 'utf8');
  const entry = /"filename":\s*"\/package\/data\/progression\.json",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/.exec(index)
    || /"start":\s*(\d+),\s*"end":\s*(\d+)[^}]*"filename":\s*"\/package\/data\/progression\.json"/.exec(index);
  assert.ok(entry, 'progression.json is not in the packed files');
  await context.route('**/zint.data', async (route) => {
    const body = Buffer.from(readFileSync(join(SITE, 'zint.data')));
    garbage(Number(entry[2]) - Number(entry[1])).copy(body, Number(entry[1]));
    await route.fulfill({ body, contentType: 'application/octet-stream' });
  });
  const { page, log } = await openPage({ context, query: '?seed=1&test_step=manual' });
  await step(page, 2);
  for (const line of wanted) assert.ok(log.console.includes(line), `missing in the console: ${line}`);
  assert.deepEqual((await facts(page)).view, [240, 520]);
  assert.deepEqual(log.pageErrors, []);
  await context.close();
});

test('sound starts on the first gesture, not before', async () => {
  // Headless Chromium starts every audio context running, whatever its
  // autoplay flags; a browser that waits for a gesture starts it suspended,
  // which the page sees exactly like this.
  const context = await browser.newContext({ viewport: { width: 360, height: 780 } });
  await context.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        this.suspend();
      }
    };
  });
  const { page, log } = await openPage({ context, query: '?seed=1' });
  await page.waitForFunction(() => Module.zint.frames >= 30, null, { timeout: 20000 });
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => Module.zint.audio.ctx.state), 'suspended');
  // Nothing is mixed while suspended: music asked for already waits.
  assert.equal(await page.evaluate(() => Module.zint.audio.rendered), 0);
  await page.mouse.click(180, 390);
  await page.waitForFunction(() => Module.zint.audio.ctx.state === 'running' && Module.zint.audio.rendered > 4096,
    null, { timeout: 10000 });
  assert.deepEqual(log.pageErrors, []);
  await context.close();
});

// ---- The account against the loopback service, which serves the page too
// (the browser build's address is its page's origin).

const SERVICE = process.env.ZINT_SERVICE || join(ROOT, 'build/release/zint_service');

async function startService(args) {
  const { spawn } = await import('node:child_process');
  const proc = spawn(SERVICE, ['--listen', '127.0.0.1:0', '--site', SITE, ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((done, fail) => {
    let seen = '';
    proc.stdout.on('data', (d) => {
      seen += d;
      const m = /^listening on 127\.0\.0\.1:(\d+)\n/.exec(seen);
      if (m) done(Number(m[1]));
    });
    proc.on('exit', (code) => fail(new Error(`zint_service exited (${code}) before listening`)));
  });
  return { proc, base: `http://127.0.0.1:${port}` };
}

test('a token from the page sheet syncs and pushes the save through fetch', async () => {
  const token = 'web-token-secret-6060';
  const logFile = join(work, 'service.log');
  const svc = await startService(['--account', `u_w:${token}`, '--log', logFile]);
  const context = await browser.newContext({ viewport: { width: 360, height: 780 } });
  await context.addInitScript((t) => {
    window.__opened = [];
    // The page's sheet: it signs the player in and hands the game a token.
    window.zintAccount = {
      open(state, callback) {
        window.__opened.push(state);
        setTimeout(() => callback(JSON.stringify({ token: t, uid: 'u_w', name: 'BraveTail3', event: 'signed_in' })), 0);
      },
    };
  }, token);
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  try {
    await page.goto(svc.base + '/?seed=1&test_step=manual');
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._zint_web_test_account_sheet, null,
      { timeout: 30000 });
    assert.equal(await page.evaluate(() => Module._zint_web_test_account_sheet()), 1);
    const lines = () => (existsSync(logFile) ? readFileSync(logFile, 'utf8') : '').split('\n').filter(Boolean)
      .map((l) => JSON.parse(l));
    const deadline = Date.now() + 15000;
    while (!lines().some((l) => l.method === 'PUT' && l.path === '/v1/save') && Date.now() < deadline)
      await new Promise((r) => setTimeout(r, 100));
    const seen = lines();
    const put = seen.find((l) => l.method === 'PUT' && l.path === '/v1/save');
    assert.ok(put, `no push; the service saw ${JSON.stringify(seen)}`);
    assert.equal(put.body.data.owner, 'u_w');
    // The start-up tuning fetch goes out before the sheet's token arrives; every other request carries it.
    assert.ok(seen.filter((l) => l.path !== '/v1/tuning').every((l) => l.bearer), 'every request carried the bearer');
    assert.ok(seen.some((l) => l.method === 'GET' && l.path === '/v1/save'), 'the sign-in synced first');
    // The sheet got the state as a value; the token stays out of the files and the log.
    assert.deepEqual(JSON.parse((await page.evaluate(() => window.__opened))[0]),
      { signed_in: false, name: '', token: '' });
    const account = await page.evaluate(() => Module.FS.readFile('/user/account.json', { encoding: 'utf8' }));
    assert.ok(account.includes('"u_w"') && !account.includes(token), account);
    assert.ok(!log.some((l) => l.includes(token)), 'no token in the console');
  } finally {
    await context.close();
    svc.proc.kill('SIGTERM');
  }
});

// The browser bench serves its page isolated for a fine clock; the game's own
// page is served as before, free to reach services of other origins.
test('only a server started isolated makes the page cross-origin isolated', async () => {
  for (const [isolated, expected] of [[false, false], [true, true]]) {
    const s = await startServer(SITE, 0, { isolated });
    const page = await browser.newPage();
    try {
      const res = await page.goto(s.url);
      assert.equal(res.status(), 200);
      assert.equal(res.headers()['cross-origin-embedder-policy'] === 'require-corp', expected);
      assert.equal(await page.evaluate(() => globalThis.crossOriginIsolated), expected, `isolated: ${isolated}`);
    } finally {
      await page.close();
      s.server.close();
    }
  }
});

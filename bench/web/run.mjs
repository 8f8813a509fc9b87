// The heavy drawn frame and the worst boss frame natively and in headless
// Chromium, as ratios.
//   node bench/web/run.mjs [--reps N] [--cpu K]
// Runs build/release/bench_draw (BM_DrawHeavyFrame), build/release/bench_bosses
// and the page in build/web/bench (zint_bench_draw) in turn, N times each
// (default 3), and prints each run's ms per frame, the median run of each and
// browser/native. --cpu K pins the native runs and the browser to core K with
// taskset. `./zint bench --web` builds them first.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../platform/web/serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const NATIVE = process.env.ZINT_BENCH_DRAW || join(ROOT, 'build/release/bench_draw');
const NATIVE_BOSSES = process.env.ZINT_BENCH_BOSSES || join(ROOT, 'build/release/bench_bosses');
const WEB = process.env.ZINT_WEB_BUILD || join(ROOT, 'build/web');
// playwright-core as the browser tests install it.
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
const QUIET = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

function usage(why) {
  console.error(`run.mjs: ${why}\nusage: node bench/web/run.mjs [--reps N] [--cpu K]`);
  process.exit(2);
}

function parseArgs(argv) {
  const opts = { reps: 3, cpu: null };
  for (let i = 0; i < argv.length; i++) {
    const value = () => {
      const v = Number(argv[++i]);
      if (!Number.isInteger(v) || v < 0) usage(`${argv[i - 1]} needs a whole number`);
      return v;
    };
    if (argv[i] === '--reps') opts.reps = Math.max(1, value());
    else if (argv[i] === '--cpu') opts.cpu = value();
    else usage(`unknown option ${argv[i]}`);
  }
  return opts;
}

function findChromium() {
  if (process.env.ZINT_CHROMIUM) return process.env.ZINT_CHROMIUM;
  const r = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  const path = r.stdout.trim().split('\n')[0];
  if (!path) throw new Error('no chromium on PATH (set ZINT_CHROMIUM)');
  return path;
}

// One run of google benchmark: its mean ms per frame and the scene's counts.
function native(cpu) {
  const args = ['--benchmark_filter=^BM_DrawHeavyFrame$', '--benchmark_format=json'];
  const r = cpu === null ? spawnSync(NATIVE, args, { encoding: 'utf8' })
    : spawnSync('taskset', ['-c', String(cpu), NATIVE, ...args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${NATIVE} failed (${r.status}): ${r.stderr}`);
  const b = JSON.parse(r.stdout).benchmarks[0];
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  return { mean: b.real_time * scale, frames: b.iterations, foes: b.foes, holes: b.holes, gems: b.gems, play: !!b.play };
}

// One run of bench_bosses: each case's ms per frame (the time column), by name.
function nativeBosses(cpu) {
  const args = ['--benchmark_format=json'];
  const r = cpu === null ? spawnSync(NATIVE_BOSSES, args, { encoding: 'utf8' })
    : spawnSync('taskset', ['-c', String(cpu), NATIVE_BOSSES, ...args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${NATIVE_BOSSES} failed (${r.status}): ${r.stderr}`);
  const out = {};
  for (const b of JSON.parse(r.stdout).benchmarks) {
    const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
    out[b.label] = b.real_time * scale;
  }
  return out;
}

// The case that costs most natively, with its browser figure beside it.
function worstBoss(nat, web) {
  let worst = null;
  for (const [name, ms] of Object.entries(nat)) if (!worst || ms > worst.native) worst = { name, native: ms };
  const w = web.find((b) => b.name === worst.name);
  if (!w) throw new Error(`the browser bench has no boss case ${worst.name}`);
  return { ...worst, mean: w.mean, median: w.median };
}

// Chromium itself under taskset, so the browser runs on the native runs' core.
function pinnedChromium(cpu) {
  const dir = mkdtempSync(join(tmpdir(), 'zint-bench-'));
  const wrapper = join(dir, 'chromium');
  writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cpu} ${findChromium()} "$@"\n`, { mode: 0o755 });
  return wrapper;
}

// One load of the bench page: what it leaves in window.zintBench.
async function browser(chrome, url) {
  const page = await chrome.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  try {
    await page.goto(url);
    await page.waitForFunction(() => globalThis.zintBench, null, { timeout: 180000 });
    const r = await page.evaluate(() => globalThis.zintBench);
    if (errors.length) throw new Error(`the bench page logged errors:\n  ${errors.join('\n  ')}`);
    return r;
  } catch (e) {
    if (errors.length && !String(e.message).includes('logged errors')) e.message += `\n  ${errors.join('\n  ')}`;
    throw e;
  } finally {
    await page.close();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => x.toFixed(3).padStart(7);

const opts = parseArgs(process.argv.slice(2));
for (const need of [NATIVE, NATIVE_BOSSES, join(WEB, 'bench/zint_bench_draw.js'), join(WEB, 'site/zint.data')])
  if (!existsSync(need)) usage(`${need} is missing: build with ./zint bench --web`);

const { server, url } = await startServer(WEB);
const executablePath = opts.cpu === null ? findChromium() : pinnedChromium(opts.cpu);
const chrome = await chromium.launch({ executablePath, args: QUIET });
const runs = [];
try {
  const pinned = opts.cpu === null ? '' : ` (native and browser pinned to core ${opts.cpu})`;
  console.log(`ms per frame${pinned}`);
  console.log('run   heavy: native mean   browser median   browser mean   worst boss frame: native   browser mean');
  // Native and browser in turn, so a change in the machine's load falls on both.
  for (let i = 1; i <= opts.reps; i++) {
    const n = native(opts.cpu);
    const nb = nativeBosses(opts.cpu);
    const w = await browser(chrome, url + 'bench/');
    for (const key of ['foes', 'holes', 'gems', 'play'])
      if (n[key] !== w[key]) throw new Error(`the scenes differ: ${key} ${n[key]} natively, ${w[key]} in the browser`);
    const boss = worstBoss(nb, w.bosses);
    runs.push({ n, w, boss });
    console.log(`${String(i).padStart(3)}          ${ms(n.mean)}          ${ms(w.median)}        ${ms(w.mean)}` +
      `                    ${ms(boss.native)}       ${ms(boss.mean)}  ${boss.name}`);
  }
} finally {
  await chrome.close();
  server.close();
}
const nat = median(runs.map((r) => r.n.mean));
const webMedian = median(runs.map((r) => r.w.median));
const webMean = median(runs.map((r) => r.w.mean));
const bossNat = median(runs.map((r) => r.boss.native));
const bossWeb = median(runs.map((r) => r.boss.mean));
const { foes, holes, gems } = runs[0].n;
console.log(`scene: ${foes} foes, ${holes} light holes, ${gems} gems; browser ${runs[0].w.frames} timed frames a run`);
console.log(`median run: native ${nat.toFixed(3)} ms, browser ${webMedian.toFixed(3)} ms (median frame), ` +
  `${webMean.toFixed(3)} ms (mean)`);
console.log(`browser / native: ${(webMean / nat).toFixed(2)}x (mean against mean; target within 1.4x)`);
console.log(`worst boss frame (${runs[0].boss.name} natively): native ${bossNat.toFixed(3)} ms ` +
  `(budget 0.8), browser ${bossWeb.toFixed(3)} ms, ${(bossWeb / bossNat).toFixed(2)}x (target within 1.4x)`);

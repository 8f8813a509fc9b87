// The heavy drawn frame and the worst boss frame natively and in headless
// Chromium, as ratios.
//   node bench/web/run.mjs [--reps N] [--cpu K]
// N runs (default 3). Each loads the page in build/web/bench (zint_bench_draw,
// served cross-origin isolated for a clock of a few microseconds), then takes
// slices of build/release/bench_draw's heavy frame (BM_DrawHeavyFrame) and of
// the page's in turn, then build/release/bench_bosses and the page's boss
// frames. It prints each run's figures with their spread, the median run and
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

// One slice of google benchmark's heavy frame, about a fifth of a second:
// its mean ms per frame, its frames and the scene's counts.
function native(cpu) {
  const args = ['--benchmark_filter=^BM_DrawHeavyFrame$', '--benchmark_format=json', '--benchmark_min_time=0.2'];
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

// The case that costs most natively, with its browser frames beside it.
function worstBoss(nat, web) {
  let worst = null;
  for (const [name, ms] of Object.entries(nat)) if (!worst || ms > worst.native) worst = { name, native: ms };
  const w = web.find((b) => b.name === worst.name);
  if (!w) throw new Error(`the browser bench has no boss case ${worst.name}`);
  return { ...worst, ...spreadOf(w.frames) };
}

// Chromium itself under taskset, so the browser runs on the native runs' core.
function pinnedChromium(cpu) {
  const dir = mkdtempSync(join(tmpdir(), 'zint-bench-'));
  const wrapper = join(dir, 'chromium');
  writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cpu} ${findChromium()} "$@"\n`, { mode: 0o755 });
  return wrapper;
}

// The bench page, loaded and warmed up: its scene's counts and its clock.
async function openPage(chrome, url) {
  const page = await chrome.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const call = async (what) => {
    try {
      const r = await what();
      if (errors.length) throw new Error(`the bench page logged errors:\n  ${errors.join('\n  ')}`);
      return r;
    } catch (e) {
      if (errors.length && !String(e.message).includes('logged errors')) e.message += `\n  ${errors.join('\n  ')}`;
      throw e;
    }
  };
  await call(async () => {
    await page.goto(url);
    await page.waitForFunction(() => globalThis.zintBenchReady, null, { timeout: 180000 });
  });
  const ready = await page.evaluate(() => globalThis.zintBenchReady);
  // Each frame is read on its own: a clock of 0.1 ms would round every
  // frame to 0.8 or 0.9 ms and leave the median meaningless.
  if (!ready.isolated || !(ready.grain <= 0.02))
    throw new Error(`the bench page's clock is too coarse (${(ready.grain * 1000).toFixed(1)} us, ` +
      `cross-origin isolated: ${ready.isolated}): serve it with COOP and COEP`);
  return {
    ...ready,
    heavy: (frames) => call(() => page.evaluate((n) => {
      globalThis.Module._zint_bench_heavy(n);
      return globalThis.zintBenchSlice;
    }, frames)),
    bosses: () => call(() => page.evaluate(() => {
      globalThis.Module._zint_bench_bosses();
      return globalThis.zintBenchBosses;
    })),
    close: () => page.close(),
  };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => x.toFixed(3).padStart(7);
const mean = (xs) => xs.reduce((t, x) => t + x, 0) / xs.length;
const spreadOf = (frames) => ({ fastest: Math.min(...frames), median: median(frames), mean: mean(frames) });

const opts = parseArgs(process.argv.slice(2));
for (const need of [NATIVE, NATIVE_BOSSES, join(WEB, 'bench/zint_bench_draw.js'), join(WEB, 'site/zint.data')])
  if (!existsSync(need)) usage(`${need} is missing: build with ./zint bench --web`);

// Each run: the page loaded and warmed up, then SLICES pairs of a native
// slice and a browser slice of about the same length, one right after the
// other, then the boss frames on both sides. A run's figure on each side is
// the mean of all its frames (native: its slices' frames weighed alike).
const SLICES = 5;
const PAGE_FRAMES = 250;
// A run whose browser mean lies well above its median frame, or whose pairs
// disagree, was disturbed: something else took the core for part of it.
const DISTURBED = 1.1;

const { server, url } = await startServer(WEB, 0, { isolated: true });
const executablePath = opts.cpu === null ? findChromium() : pinnedChromium(opts.cpu);
const chrome = await chromium.launch({ executablePath, args: QUIET });
const runs = [];
try {
  const pinned = opts.cpu === null ? '' : ` (native and browser pinned to core ${opts.cpu})`;
  console.log(`ms per frame${pinned}; each run ${SLICES} native and browser slices in turn`);
  console.log('run  heavy native slices: fastest slowest    mean   browser frames: fastest median    mean' +
    '   pair ratios: low  high   worst boss: native  browser: fastest median    mean');
  for (let i = 1; i <= opts.reps; i++) {
    const page = await openPage(chrome, url + 'bench/');
    const slices = [];
    let frames = [];
    let n;
    for (let s = 0; s < SLICES; s++) {
      n = native(opts.cpu);
      for (const key of ['foes', 'holes', 'gems', 'play'])
        if (n[key] !== page[key]) throw new Error(`the scenes differ: ${key} ${n[key]} natively, ${page[key]} in the browser`);
      const w = await page.heavy(PAGE_FRAMES);
      frames = frames.concat(w.frames);
      slices.push({ native: n.mean, nframes: n.frames, web: mean(w.frames) });
    }
    const nb = nativeBosses(opts.cpu);
    const webBosses = await page.bosses();
    const boss = worstBoss(nb, webBosses);
    await page.close();
    const nat = slices.reduce((t, x) => t + x.native * x.nframes, 0) / slices.reduce((t, x) => t + x.nframes, 0);
    const web = spreadOf(frames);
    const pairs = slices.map((x) => x.web / x.native);
    // Load only ever adds time: the fastest slice of each side is the figure
    // least moved by the machine.
    const floor = Math.min(...slices.map((x) => x.web)) / Math.min(...slices.map((x) => x.native));
    const run = { nat, natSlow: Math.max(...slices.map((x) => x.native)), natFast: Math.min(...slices.map((x) => x.native)),
      web, pairs, floor, boss, nb, webBosses, grain: page.grain, scene: n, frames: frames.length };
    run.disturbed = web.mean > DISTURBED * web.median || boss.mean > DISTURBED * boss.median ||
      Math.max(...pairs) > DISTURBED * Math.min(...pairs);
    runs.push(run);
    console.log(`${String(i).padStart(3)}                     ${ms(run.natFast)} ${ms(run.natSlow)} ${ms(nat)}` +
      `                ${ms(web.fastest)} ${ms(web.median)} ${ms(web.mean)}` +
      `           ${ms(Math.min(...pairs))} ${ms(Math.max(...pairs))}${run.disturbed ? '*' : ' '}` +
      `               ${ms(boss.native)}           ${ms(boss.fastest)} ${ms(boss.median)} ${ms(boss.mean)}  ${boss.name}`);
  }
} finally {
  await chrome.close();
  server.close();
}
const nat = median(runs.map((r) => r.nat));
const webMedian = median(runs.map((r) => r.web.median));
const webMean = median(runs.map((r) => r.web.mean));
const ratio = median(runs.map((r) => r.web.mean / r.nat));
const floor = median(runs.map((r) => r.floor));
// The worst boss frame over all runs: the case costliest natively in the
// median run, the same case on both sides in every run (a run's own worst
// can flip between cases within noise).
const bossNames = Object.keys(runs[0].nb);
const bossName = bossNames.reduce((a, b) => (median(runs.map((r) => r.nb[b])) > median(runs.map((r) => r.nb[a])) ? b : a));
const bossIn = (r) => worstBoss({ [bossName]: r.nb[bossName] }, r.webBosses);
const bossNat = median(runs.map((r) => r.nb[bossName]));
const bossWeb = median(runs.map((r) => bossIn(r).mean));
const bossRatio = median(runs.map((r) => bossIn(r).mean / r.nb[bossName]));
const { foes, holes, gems } = runs[0].scene;
const disturbed = runs.filter((r) => r.disturbed).length;
console.log(`scene: ${foes} foes, ${holes} light holes, ${gems} gems; browser ${runs[0].frames} timed frames a run; ` +
  `clock grain ${(runs[0].grain * 1000).toFixed(1)} us (cross-origin isolated)`);
if (disturbed)
  console.log(`* ${disturbed} of ${runs.length} runs disturbed (a browser mean over ${DISTURBED}x its median frame, ` +
    `or pair ratios ${DISTURBED}x apart): run again on a quieter machine`);
console.log(`median run: native ${nat.toFixed(3)} ms (mean; budget 0.7), browser ${webMedian.toFixed(3)} ms ` +
  `(median frame), ${webMean.toFixed(3)} ms (mean)`);
console.log(`browser / native: ${ratio.toFixed(2)}x (mean against mean, the median run's; target within 1.4x); ` +
  `${floor.toFixed(2)}x fastest slice against fastest slice`);
console.log(`worst boss frame (${bossName}, the costliest natively): native ${bossNat.toFixed(3)} ms ` +
  `(budget 0.8), browser ${bossWeb.toFixed(3)} ms, ${bossRatio.toFixed(2)}x (target within 1.4x)`);

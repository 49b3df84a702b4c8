#!/usr/bin/env node
// web-figures.js [OUT.md]: measures the web page beside the window and the
// native script player in one run and writes the table (default
// doc/web-performance.md). Needs build/ (make build), build-web/ (make web),
// Chromium, Xvfb, xdotool and Debian's python3 with PIL (make deps).
//
//   start to title screen: the page (navigation to the title on the canvas,
//     a fresh profile each time) against the window (process start to the
//     title on the X screen);
//   CPU of a core: Chromium's renderer process and the window's process, each
//     idle at the menu bar and while the mouse moves 60 times a second; the
//     page's also while the mouse moves over its toolbar, and the same moves
//     over two pages of no program at all, each in a browser of its own: a
//     blank page with only a canvas (the browser's own handling of the
//     events) and one that moves a small element with each move (the least
//     a page that draws its own pointer costs);
//   sizes: the page's files as they are and gzip-compressed (-9);
//   the script player: virtual seconds a real second, built to WebAssembly
//     under node against the native one, on the same script (5 rounds).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, spawnSync, execFileSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..');
const OUT = process.argv[2] || path.join(ROOT, 'doc', 'web-performance.md');
const web = require(path.join(ROOT, 'tests', 'web', 'browser.js'));
const NATIVE = path.join(ROOT, 'build');
const ROUNDS = 3;
// The pages of no program, as large as the page's canvas in the same window.
const FLOOR_PAGES = {
  'blank.html': '<!doctype html><body style="margin:0;background:#000"><canvas width="960" height="720" ' +
    'style="display:block"></canvas></body>',
  'element.html': '<!doctype html><body style="margin:0;background:#000"><canvas width="960" height="720" ' +
    'style="display:block"></canvas><div id="p" style="position:absolute;left:0;top:0;width:30px;height:58px;' +
    'background:#fff;will-change:transform;pointer-events:none"></div><script>var p = document.getElementById("p");' +
    'addEventListener("mousemove", function (e) { p.style.transform = "translate(" + e.clientX + "px," + ' +
    'e.clientY + "px)"; });</script></body>',
};
const SECONDS = 10;
const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => Math.min(...values).toFixed(1) + '-' + Math.max(...values).toFixed(1);

// CPU ticks (user + system) a process has used so far.
function cpuTicks(pid) {
  const fields = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').replace(/^.*\) /, '').split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

async function cpuPercent(pids, during) {
  const before = pids.map(cpuTicks);
  const start = Date.now();
  await during();
  const seconds = (Date.now() - start) / 1000;
  const used = pids.map(cpuTicks).reduce((sum, t, i) => sum + t - before[i], 0);
  return 100 * used / TICK / seconds;
}

// Chromium's renderer processes started with this profile.
function rendererPids(profile) {
  return fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      const cmd = fs.readFileSync('/proc/' + p + '/cmdline', 'utf8');
      return cmd.includes('--type=renderer') && cmd.includes(profile) && !cmd.includes('--extension-process');
    } catch (e) { return false; }
  }).map(Number);
}

// ------------------------------------------------------------ the page

// A browser on one page; its renderer processes.
async function openBrowser(url) {
  const browser = await web.launch();
  const profile = browser.process().spawnargs.find((a) => a.startsWith('--user-data-dir=')).slice(16);
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(url);
  return { browser, page, pids: () => rendererPids(profile) };
}

async function pageFigures() {
  const server = await web.serve(FLOOR_PAGES);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const url = origin + '/chromapad.html';
  const starts = [];
  for (let i = 0; i < ROUNDS; ++i) {
    const browser = await web.launch();
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(url);
    await page.waitForFunction(() => {
      if (!window.Module || !Module.calledRun || !Module._chromapad_text) return false;
      const t = Module._chromapad_text();
      let row = '';
      for (let c = 0; c < 80; ++c) row += String.fromCharCode(Module.HEAPU8[t + (4 * 80 + c) * 2]);
      return row.includes('Chromapad') && document.getElementById('screen').width > 0;
    }, { polling: 5, timeout: 30000 });
    starts.push(await page.evaluate(() => performance.now()));
    await browser.close();
  }
  const program = await openBrowser(url);
  const page = program.page;
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._chromapad_keys_seen, { timeout: 30000 });
  await web.play(page, 'key x\nwait 300');
  const blank = await openBrowser(origin + '/blank.html');
  const element = await openBrowser(origin + '/element.html');
  await web.sleep(2000);
  const pids = program.pids();
  // The same moves 60 times a second, around the picture, along the page's
  // toolbar, where no handler of ours runs, and over the pages of no program.
  const circle = async (on, centre, rx, ry) => {
    const end = Date.now() + SECONDS * 1000;
    for (let k = 0; Date.now() < end; ++k) {
      const angle = k * 0.05;
      await on.mouse.move(centre.x + rx * Math.cos(angle), centre.y + ry * Math.sin(angle));
      await web.sleep(16);
    }
  };
  const bar = await page.evaluate(() => {
    const r = document.getElementById('bar').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, rx: r.width * 0.4, ry: r.height * 0.2 };
  });
  const centre = await web.canvasPoint(page, 160, 110);
  const idle = [], moving = [], toolbar = [], blankMoving = [], elementMoving = [];
  for (let i = 0; i < ROUNDS; ++i) {
    idle.push(await cpuPercent(pids, () => web.sleep(SECONDS * 1000)));
    moving.push(await cpuPercent(pids, () => circle(page, centre, 200, 150)));
    toolbar.push(await cpuPercent(pids, () => circle(page, bar, bar.rx, bar.ry)));
    blankMoving.push(await cpuPercent(blank.pids(), () => circle(blank.page, centre, 200, 150)));
    elementMoving.push(await cpuPercent(element.pids(), () => circle(element.page, centre, 200, 150)));
  }
  for (const b of [program, blank, element]) await b.browser.close();
  server.close();
  return { starts, idle, moving, toolbar, blankMoving, elementMoving };
}

// ------------------------------------------------------------ the window

// The seconds from `chromapad` starting under Xvfb to its title on the screen.
const GRAB = `
import subprocess, sys, time
from PIL import ImageGrab
display, program = sys.argv[1], sys.argv[2]
start = time.monotonic()
proc = subprocess.Popen([program], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"}, stdout=subprocess.DEVNULL)
while True:
    image = ImageGrab.grab(xdisplay=display).convert("L")
    lit = sum(1 for v in image.getdata() if v > 100)
    if lit > image.width * image.height // 200:
        break
    if time.monotonic() - start > 30:
        sys.exit("no title screen within 30 s")
print(int((time.monotonic() - start) * 1000), proc.pid, flush=True)
sys.stdin.read()
proc.terminate()
proc.wait()
`;

async function windowFigures() {
  // A display no one else's Xvfb holds (neither its socket nor its lock file there).
  const free = [...Array(9).keys()].map((i) => 90 + i)
    .filter((n) => !fs.existsSync('/tmp/.X11-unix/X' + n) && !fs.existsSync('/tmp/.X' + n + '-lock'));
  if (free.length === 0) throw new Error('no free X display from :90 to :98');
  const display = ':' + free[Math.floor(Math.random() * free.length)];
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x1024x24', '-br', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await web.sleep(1000);
  const env = { ...process.env, DISPLAY: display };
  const program = path.join(NATIVE, 'chromapad');
  const starts = [];
  const runWindow = () => new Promise((resolve, reject) => {
    const grab = spawn('/usr/bin/python3', ['-c', GRAB, display, program], { stdio: ['pipe', 'pipe', 'inherit'] });
    require('node:readline').createInterface({ input: grab.stdout }).once('line', (line) => {
      const [ms, pid] = line.trim().split(' ').map(Number);
      resolve({ ms, pid, done: () => { grab.stdin.end(); return new Promise((r) => grab.on('exit', r)); } });
    });
    grab.on('exit', (code) => code && reject(new Error('window start: status ' + code)));
  });
  for (let i = 0; i < ROUNDS; ++i) {
    const w = await runWindow();
    starts.push(w.ms);
    await w.done();
  }
  const w = await runWindow();
  const id = execFileSync('xdotool', ['search', '--sync', '--name', '^Chromapad$'], { env, encoding: 'utf8' }).trim().split('\n')[0];
  execFileSync('xdotool', ['windowfocus', '--sync', id, 'key', 'x'], { env });
  await web.sleep(2000);
  const idle = [], moving = [];
  for (let i = 0; i < ROUNDS; ++i) {
    idle.push(await cpuPercent([w.pid], () => web.sleep(SECONDS * 1000)));
    moving.push(await cpuPercent([w.pid], () => new Promise((resolve) => {
      // One xdotool for all the moves: 60 a second around a circle in the window.
      const moves = [];
      for (let k = 0; k < SECONDS * 60; ++k) {
        const angle = k * 0.05;
        moves.push('mousemove', '--window', id, String(Math.round(480 + 300 * Math.cos(angle))),
          String(Math.round(360 + 220 * Math.sin(angle))), 'sleep', '0.016');
      }
      spawn('xdotool', moves, { env, stdio: 'ignore' }).on('exit', resolve);
    })));
  }
  await w.done();
  xvfb.kill();
  return { starts, idle, moving };
}

// ------------------------------------------------------------ sizes

function sizes() {
  const files = ['chromapad.wasm', 'chromapad.data', 'chromapad.js', 'converter.wasm', 'converter.js'];
  return files.filter((f) => fs.existsSync(path.join(web.WEB_BUILD, f))).map((f) => {
    const bytes = fs.readFileSync(path.join(web.WEB_BUILD, f));
    return { name: f, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
}

// ------------------------------------------------------------ the script player

// Freehand drawing with 30000 mouse moves; a script that quits at once is
// run beside it, so that each player's start-up (node's, the module's
// compilation) is taken out.
function drawingScript() {
  const lines = ['trace trace.txt', 'key x', 'wait 200', 'key D', 'key D', 'key Enter', 'wait 50', 'move 160 100', 'press left'];
  for (let k = 0; k < 30000; ++k) {
    const a = k * 0.02;
    lines.push('move ' + (160 + Math.trunc(140 * Math.cos(a) * Math.sin(a * 0.37))) + ' ' + (105 + Math.trunc(80 * Math.sin(a))), 'wait 5');
  }
  return lines.join('\n') + '\nrelease left\nclick right\nwait 100\n' + QUIT;
}
const QUIT = 'key F\nkey Q\nkey Enter\nwait 50\nkey y\n';
const EMPTY_SCRIPT = 'trace trace.txt\nkey x\nwait 200\n' + QUIT;

// Real and virtual seconds of one run.
function playerRun(command, args, dir, script) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, { cwd: dir, input: script, encoding: 'utf8',
    env: { ...process.env, CHROMAPAD_DATA_DIR: path.join(ROOT, 'data') } });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 0) throw new Error(command + ': status ' + run.status + ' ' + run.stderr);
  const lines = fs.readFileSync(path.join(dir, 'trace.txt'), 'utf8').trim().split('\n');
  return { seconds, virtual: Number(lines[lines.length - 1].split(' ')[0]) / 1000 };
}

function playerFigures() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-figures-'));
  const players = {
    native: [path.join(NATIVE, 'chromapad-script'), ['-']],
    wasm: ['node', ['--no-experimental-fetch', path.join(web.WEB_BUILD, 'chromapad-script.js'), '-']],
  };
  const drawing = drawingScript();
  const out = { native: [], wasm: [], nativeStart: [], wasmStart: [] };
  for (let i = 0; i < 5; ++i)
    for (const [name, [command, args]] of Object.entries(players)) {
      const empty = playerRun(command, args, dir, EMPTY_SCRIPT);
      const work = playerRun(command, args, dir, drawing);
      out[name].push((work.virtual - empty.virtual) / Math.max(work.seconds - empty.seconds, 1e-6));
      out[name + 'Start'].push(empty.seconds * 1000);
    }
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

// ------------------------------------------------------------ the table

(async () => {
  const page = await pageFigures();
  const window = await windowFigures();
  const files = sizes();
  const player = playerFigures();
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  const sent = files.filter((f) => f.name === 'chromapad.wasm' || f.name === 'chromapad.data').reduce((s, f) => s + f.gzip, 0);
  const cpus = os.cpus();
  // The goal is out of reach when the browser's handling of the events alone costs more.
  const floorRatio = median(page.blankMoving) / median(window.moving);
  const reachable = floorRatio > 2 ? ': out of reach here, the blank page alone costs ' + floorRatio.toFixed(1) + 'x' : '';
  const lines = [
    '## The web page',
    '',
    'Written by `node scripts/web-figures.js` (`make web-figures`) in one run on ' + cpus.length + ' x ' +
      cpus[0].model.trim() + ' (a shared machine: figures wander); ' + ROUNDS + ' rounds each, median with the range,',
    'CPU over ' + SECONDS + ' s a round. The page runs in headless Chromium, the window under Xvfb.',
    '',
    '| | the page | beside it | goal |',
    '|---|---|---|---|',
    '| start to title screen | ' + median(page.starts).toFixed(0) + ' ms (' + range(page.starts) + ') | the window: ' +
      median(window.starts).toFixed(0) + ' ms (' + range(window.starts) + ') | |',
    '| CPU idle at the menu bar (renderer process / window process) | ' + median(page.idle).toFixed(2) + ' % of a core (' +
      range(page.idle) + ') | the window: ' + median(window.idle).toFixed(2) + ' % | under 1 % |',
    '| CPU while the mouse moves 60 times a second | ' + median(page.moving).toFixed(1) + ' % (' + range(page.moving) +
      ') | the window: ' + median(window.moving).toFixed(1) + ' % (' + range(window.moving) + '); ' +
      (median(page.moving) / median(window.moving)).toFixed(1) + 'x | within 2x of the window' + reachable + ' |',
    '| the same moves over the page\'s toolbar (our listener returns at once there) | ' + median(page.toolbar).toFixed(1) +
      ' % (' + range(page.toolbar) + ') | ' + (median(page.toolbar) / median(window.moving)).toFixed(1) + 'x the window | |',
    '| the same moves over a blank page with only a canvas, in a browser of its own (the browser\'s own handling ' +
      'of the events) | ' + median(page.blankMoving).toFixed(1) + ' % (' + range(page.blankMoving) + ') | ' +
      (median(page.blankMoving) / median(window.moving)).toFixed(1) + 'x the window; the page adds ' +
      (median(page.moving) - median(page.blankMoving)).toFixed(1) + ' % over it | |',
    '| the same moves over a page that only moves a small element with each (the least a page that draws its ' +
      'own pointer costs) | ' + median(page.elementMoving).toFixed(1) + ' % (' + range(page.elementMoving) + ') | ' +
      (median(page.elementMoving) / median(window.moving)).toFixed(1) + 'x the window; the page adds ' +
      (median(page.moving) - median(page.elementMoving)).toFixed(1) + ' % over it | |',
    '| `.wasm` + `.data`, gzip -9 as a server sends them | ' + kb(sent) + ' | | under 2 MB |',
    '| script player, virtual seconds a second (30000 mouse moves of freehand drawing, start-up taken out) | ' +
      'WebAssembly under node: ' + median(player.wasm).toFixed(0) + ' (' + range(player.wasm) + ') | native: ' +
      median(player.native).toFixed(0) + ' (' + range(player.native) + '); ' +
      (median(player.native) / median(player.wasm)).toFixed(1) + 'x slower | within 3x |',
    '| script player, start-up to the end of a script that quits at once | node: ' + median(player.wasmStart).toFixed(0) +
      ' ms | native: ' + median(player.nativeStart).toFixed(0) + ' ms | |',
    '',
    '| file | bytes | gzip -9 |',
    '|---|---|---|',
    ...files.map((f) => '| `' + f.name + '` | ' + kb(f.raw) + ' | ' + kb(f.gzip) + ' |'),
    '',
  ];
  fs.writeFileSync(OUT, lines.join('\n'));
  process.stdout.write(lines.join('\n'));
})().catch((e) => { console.error('web-figures: ' + e.message); process.exit(1); });

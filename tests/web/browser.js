// What the page's tests share: the page served on 127.0.0.1, Chromium started
// headless through puppeteer-core, the program driven as a person would, and
// the script player run on the same actions to compare pixels with.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const WEB_BUILD = process.env.CHROMAPAD_WEB_BUILD || path.join(__dirname, '..', '..', 'build-web');
const SCRIPT_PLAYER = process.env.CHROMAPAD_SCRIPT || path.join(__dirname, '..', '..', 'build', 'chromapad-script');
if (!fs.existsSync(path.join(WEB_BUILD, 'chromapad.html')) || !fs.existsSync(path.join(WEB_BUILD, 'npm', 'node_modules'))) {
  throw new Error('no web page in ' + WEB_BUILD + ': run "make web" first (make test does)');
}
const puppeteer = require(path.join(WEB_BUILD, 'npm', 'node_modules', 'puppeteer-core'));

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// A static server over the web build, like `make serve-web`; pages maps
// further names to HTML of their own.
function serve(pages = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    if (Object.hasOwn(pages, name)) {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(pages[name]);
      return;
    }
    const file = path.join(WEB_BUILD, path.normalize(name));
    if (!file.startsWith(WEB_BUILD) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh installs Debian\'s)');
}

async function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-browser-')) });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One page of the program, with every console error and page error kept.
async function openPage(browser, url, viewport = { width: 1000, height: 800 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._chromapad_keys_seen, { timeout: 30000 });
  return { page, errors };
}

// The program's screen as the debug exports give it.
function screenState(page) {
  return page.evaluate(() => {
    const text = [];
    const t = Module._chromapad_text();
    for (let row = 0; row < 25; ++row) {
      let line = '';
      for (let column = 0; column < 80; ++column) line += String.fromCharCode(Module.HEAPU8[t + (row * 80 + column) * 2]);
      text.push(line);
    }
    return {
      textMode: Module._chromapad_text_mode() === 1,
      text,
      vram: Array.from(Module.HEAPU8.subarray(Module._chromapad_video(), Module._chromapad_video() + 64000)),
      dac: Array.from(Module.HEAPU8.subarray(Module._chromapad_dac(), Module._chromapad_dac() + 768)),
    };
  });
}

// Waits until video memory and the DAC stop changing.
async function settle(page, quietMs = 300, timeoutMs = 10000) {
  const start = Date.now();
  let last = null, since = Date.now();
  for (;;) {
    const now = await page.evaluate(() => {
      let h = 0;
      const v = Module.HEAPU8, a = Module._chromapad_video(), d = Module._chromapad_dac();
      for (let i = 0; i < 64000; ++i) h = (h * 31 + v[a + i]) | 0;
      for (let i = 0; i < 768; ++i) h = (h * 31 + v[d + i]) | 0;
      return h + ':' + Module._chromapad_text_mode();
    });
    if (now !== last) { last = now; since = Date.now(); }
    if (Date.now() - since >= quietMs) return;
    if (Date.now() - start > timeoutMs) throw new Error('the screen kept changing');
    await sleep(50);
  }
}

// The CSS position over the middle of canvas pixel (x, y) of 320 x 200, found
// from the same tables the page maps the mouse with (i * size / count).
async function canvasPoint(page, x, y) {
  return page.evaluate((x, y) => {
    const canvas = document.getElementById('screen');
    const rect = canvas.getBoundingClientRect();
    const first = (source, size, units) => Math.ceil(source * size / units);
    const cx = (first(2 * x, canvas.width, 640) + first(2 * x + 2, canvas.width, 640)) / 2;
    const cy = (first(2 * y, canvas.height, 400) + first(2 * y + 2, canvas.height, 400)) / 2;
    return { x: rect.left + cx * rect.width / canvas.width, y: rect.top + cy * rect.height / canvas.height };
  }, x, y);
}

// The program's pointer: its hot spot's canvas pixel, null while hidden.
async function pointerAt(page) {
  const at = await page.evaluate(() => Module._chromapad_pointer_at());
  return at < 0 ? null : { x: at % 65536, y: Math.floor(at / 65536) };
}

// Puts the pointer on canvas pixel (x, y) as the script player's move does.
// After the program moved the pointer itself, the mouse moves it on from
// there; with no button held, going off the picture and back puts the two
// together again, as a person would.
async function moveTo(page, x, y) {
  const p = await canvasPoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await sleep(40);
  const at = await pointerAt(page);
  if (!at || (at.x === x && at.y === y) || buttonsHeld.has(page)) return;
  const bar = await page.evaluate(() => {
    const r = document.getElementById('bar').getBoundingClientRect();
    return { x: r.right - 4, y: r.top + r.height / 2 };
  });
  await page.mouse.move(bar.x, bar.y);
  await sleep(40);
  await page.mouse.move(p.x, p.y);
  await sleep(40);
}

// Pages with a mouse button down.
const buttonsHeld = new Map();

const PAGE_KEYS = { Enter: 'Enter', Esc: 'Escape', Space: ' ', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Tab: 'Tab', Backspace: 'Backspace' };
const BUTTONS = { left: 'left', right: 'right', middle: 'middle' };

// Steps in the script player's own words, played in the page by a person's
// keyboard and mouse.
async function play(page, steps) {
  for (const line of steps.trim().split('\n')) {
    const [op, ...args] = line.trim().split(/\s+/);
    if (op === 'key') {
      for (const k of args) {
        await page.keyboard.press(PAGE_KEYS[k] || k);
        await sleep(40);
      }
    } else if (op === 'type') {
      const text = JSON.parse(line.trim().slice(5));
      for (const ch of text) {
        await page.keyboard.press(ch === '\n' ? 'Enter' : ch);
        await sleep(40);
      }
    } else if (op === 'move') {
      await moveTo(page, Number(args[0]), Number(args[1]));
    } else if (op === 'press') {
      await page.mouse.down({ button: BUTTONS[args[0]] });
      buttonsHeld.set(page, (buttonsHeld.get(page) || 0) + 1);
      await sleep(40);
    } else if (op === 'release') {
      await page.mouse.up({ button: BUTTONS[args[0]] });
      if (buttonsHeld.get(page) > 1) buttonsHeld.set(page, buttonsHeld.get(page) - 1);
      else buttonsHeld.delete(page);
      await sleep(40);
    } else if (op === 'click') {
      if (args.length === 3) await play(page, 'move ' + args[1] + ' ' + args[2]);
      await page.mouse.down({ button: BUTTONS[args[0]] });
      await sleep(40);
      await page.mouse.up({ button: BUTTONS[args[0]] });
      await sleep(40);
    } else if (op === 'wait') {
      await sleep(Number(args[0]) * 2);
    } else if (op) {
      throw new Error('no page step for ' + line);
    }
  }
  await settle(page);
}

// The same steps through the native script player: its video memory and DAC.
function playerState(steps) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-player-'));
  const script = 'mouse on\n' + steps.trim() + '\nwait 100\nvram out.vram\ndac out.dac\n' +
    'key F\nkey Q\nkey Enter\nwait 50\nkey y\n';
  const run = spawnSync(SCRIPT_PLAYER, ['-'], { cwd: dir, input: script, encoding: 'utf8' });
  if (run.status !== 0) throw new Error('chromapad-script: status ' + run.status + ' ' + run.stderr);
  const state = { vram: Array.from(fs.readFileSync(path.join(dir, 'out.vram'))), dac: Array.from(fs.readFileSync(path.join(dir, 'out.dac'))) };
  fs.rmSync(dir, { recursive: true, force: true });
  return state;
}

// Files the script player leaves in its folder after the same steps.
function playerFiles(steps, names) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-player-'));
  const script = 'mouse on\n' + steps.trim() + '\nwait 100\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\n';
  const run = spawnSync(SCRIPT_PLAYER, ['-'], { cwd: dir, input: script, encoding: 'utf8' });
  if (run.status !== 0) throw new Error('chromapad-script: status ' + run.status + ' ' + run.stderr);
  const files = {};
  for (const name of names) files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, { recursive: true, force: true });
  return files;
}

// The script player's trace of the same steps, one event a line (the steps
// need not end the program).
function playerTrace(steps) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-player-'));
  spawnSync(SCRIPT_PLAYER, ['-'], { cwd: dir, input: 'mouse on\ntrace trace.txt\n' + steps.trim() + '\n', encoding: 'utf8' });
  const trace = fs.readFileSync(path.join(dir, 'trace.txt'), 'utf8').trim().split('\n');
  fs.rmSync(dir, { recursive: true, force: true });
  return trace;
}

// Where two pictures differ, for a failure message.
function differences(a, b) {
  const out = [];
  for (let i = 0; i < a.length && out.length < 8; ++i)
    if (a[i] !== b[i]) out.push('(' + (i % 320) + ',' + Math.floor(i / 320) + ') ' + a[i] + ' vs ' + b[i]);
  return out.join('; ');
}

module.exports = { serve, launch, openPage, screenState, settle, canvasPoint, pointerAt, play, playerState, playerFiles, playerTrace, differences, sleep, WEB_BUILD };

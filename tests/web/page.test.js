// Chromapad's web page in a real browser (Debian's Chromium, headless): the
// title screen, the menu bar, drawing with the mouse and the keys against the
// script player's pixels, saving across a reload, held keys, the right button,
// full screen, bad files and a page opened without a server.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const web = require('./browser.js');

let server, base;

before(async () => {
  server = await web.serve();
  base = 'http://127.0.0.1:' + server.address().port + '/chromapad.html';
});

after(() => server && server.close());

// A fresh browser (empty storage) for each test; its console must stay clean.
async function withPage(body, viewport) {
  const browser = await web.launch();
  try {
    const opened = await web.openPage(browser, base, viewport);
    await body(opened.page, browser);
    assert.deepEqual(opened.errors, [], 'errors on the page\'s console');
  } finally {
    await browser.close();
  }
}

const TO_MENU = 'key x\nwait 200';
const LINE_TOOL = 'key D\nkey L\nkey Enter\nwait 50';

function samePicture(page, player, what) {
  assert.equal(page.vram.length, 64000);
  assert.ok(page.vram.every((v, i) => v === player.vram[i]), what + ': ' + web.differences(page.vram, player.vram));
  assert.deepEqual(page.dac, player.dac, what + ': the DAC');
}

test('the title screen is on the canvas and a key leads to the menu bar', () => withPage(async (page) => {
  await web.settle(page);
  const title = await web.screenState(page);
  assert.ok(title.textMode);
  assert.ok(title.text.some((line) => line.includes('Chromapad 1.10')), title.text.join('\n'));
  // The canvas shows it: the frame's top line is drawn light across the top row of cells.
  const lit = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const row = canvas.getContext('2d').getImageData(0, Math.floor(canvas.height / 50), canvas.width, 1).data;
    let n = 0;
    for (let i = 0; i < row.length; i += 4) if (row[i] > 100) ++n;
    return n / canvas.width;
  });
  assert.ok(lit > 0.5, 'the frame\'s top line covers ' + lit + ' of the canvas row');
  assert.ok(Math.abs(await page.evaluate(() => {
    const c = document.getElementById('screen');
    return c.width * 3 - c.height * 4;
  })) <= 4, 'the canvas is 4:3');
  await web.play(page, TO_MENU);
  const menu = await web.screenState(page);
  assert.ok(!menu.textMode);
  samePicture(menu, web.playerState(TO_MENU), 'the menu bar');
}));

test('a line dragged with the mouse gives the script player\'s pixels, and the right button ends the tool', () =>
  withPage(async (page) => {
    const steps = TO_MENU + '\n' + LINE_TOOL + '\nmove 100 100\nwait 5\npress left\nwait 5\nmove 120 110\nwait 5\n' +
      'move 163 131\nwait 5\nrelease left\nwait 5\nclick right\nwait 100';
    const menusSuppressed = page.evaluate(() => new Promise((resolve) => {
      document.getElementById('screen').addEventListener('contextmenu', (e) => setTimeout(() => resolve(e.defaultPrevented)), { once: true });
    }));
    await web.play(page, steps);
    const state = await web.screenState(page);
    samePicture(state, web.playerState(steps), 'the mouse line');
    assert.equal(state.vram[131 * 320 + 163], 15, 'the line reaches the release point');
    let bar = 0;
    for (let x = 0; x < 320; ++x) bar += state.vram[8 * 320 + x] !== 0;
    assert.ok(bar > 200, 'the right button brought the menu bar back');
    assert.equal(await menusSuppressed, true, 'no context menu over the picture');
  }));

test('a line drawn with the keys alone gives the script player\'s pixels', () => withPage(async (page) => {
  const steps = TO_MENU + '\n' + LINE_TOOL + '\nkey Enter\nkey Right Right Right Down Down Right Right Down\n' +
    'key Enter\nkey Esc\nwait 100';
  await web.play(page, steps);
  samePicture(await web.screenState(page), web.playerState(steps), 'the keyboard line');
}));

test('a picture saved with saveAs is there after a reload and Loads with its palette', () => withPage(async (page) => {
  const draw = TO_MENU + '\n' + LINE_TOOL + '\nmove 40 60\npress left\nmove 200 150\nrelease left\nclick right\nwait 100';
  await web.play(page, draw + '\nkey F\nkey A\nkey Enter\nwait 50\ntype "KEPT.PCX\\n"\nwait 100');
  const saved = await web.screenState(page);
  // The folder reaches the browser's storage shortly after the save.
  await page.waitForFunction(() => {
    return new Promise((resolve) => {
      const open = indexedDB.open('chromapad');
      open.onsuccess = () => {
        try {
          const get = open.result.transaction(['folder']).objectStore('folder').getAllKeys();
          get.onsuccess = () => resolve(get.result.some((k) => /^KEPT\.PCX$/i.test(String(k))));
          get.onerror = () => resolve(false);
        } catch (e) { resolve(false); }
      };
      open.onerror = () => resolve(false);
    });
  }, { timeout: 10000, polling: 200 });
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._chromapad_keys_seen, { timeout: 30000 });
  const names = await page.evaluate(() => FS.readdir('/folder'));
  assert.ok(names.some((n) => /^kept\.pcx$/i.test(n)), names.join(' '));
  // The file spec typed, so the list holds this picture alone (the reload also kept a rescue picture).
  await web.play(page, TO_MENU + '\nkey F\nkey L\nkey Enter\nwait 50\ntype "KEPT.PCX\\n"\nwait 50\nkey Enter\nwait 50\n' +
    'key y\nwait 200');
  const loaded = await web.screenState(page);
  assert.deepEqual(loaded.dac, saved.dac, 'the palette');
  const picture = (s) => s.vram.slice(20 * 320);
  assert.ok(picture(loaded).every((v, i) => v === picture(saved)[i]), web.differences(picture(loaded), picture(saved)));
}));

test('closing the page with a picture on screen keeps a rescue picture in the folder', () => withPage(async (page) => {
  await web.play(page, TO_MENU + '\n' + LINE_TOOL + '\nmove 30 30\npress left\nmove 90 170\nrelease left\nclick right\nwait 100');
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._chromapad_keys_seen, { timeout: 30000 });
  const names = await page.evaluate(() => FS.readdir('/folder'));
  assert.ok(names.some((n) => /^chromapad-rescue.*\.pcx$/i.test(n)), names.join(' '));
  assert.match(await page.$eval('#message', (e) => e.textContent), /kept as chromapad-rescue/i);
}));

test('a held key repeats at the typematic rate and stops when released', () => withPage(async (page) => {
  await web.play(page, TO_MENU);
  const seen = () => page.evaluate(() => Module._chromapad_keys_seen());
  const start = await seen();
  await page.keyboard.down('ArrowRight');
  await web.sleep(1500);
  await page.keyboard.up('ArrowRight');
  await web.sleep(200);
  const held = (await seen()) - start;
  // 500 ms before the first repeat, then 30 a second.
  assert.ok(held >= 15 && held <= 40, held + ' keys from one held key');
  await web.sleep(500);
  assert.equal((await seen()) - start, held, 'no more keys once released');
}));

test('full screen keeps the picture 4:3', () => withPage(async (page) => {
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await web.sleep(300);
  const size = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, screenW: window.innerWidth, screenH: window.innerHeight };
  });
  assert.ok(Math.abs(size.w * 3 - size.h * 4) <= 4, JSON.stringify(size));
  assert.ok(size.cssW <= size.screenW + 1 && size.cssH <= size.screenH + 1, JSON.stringify(size));
  assert.ok(size.cssW >= size.screenW - 2 || size.cssH >= size.screenH - 2, 'fills the screen one way: ' + JSON.stringify(size));
}, { width: 900, height: 500 }));

// Files a person might bring in by mistake, each refused with its reason
// while the program keeps running.
test('bad files brought in are refused with a message and the program keeps running', () => withPage(async (page) => {
  await web.play(page, TO_MENU);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-bad-'));
  const header = (fields) => {
    const h = Buffer.alloc(128);
    h[0] = 0x0A; h[1] = 5; h[2] = 1; h[3] = 8; h[65] = 1;
    h.writeUInt16LE(fields.xMax ?? 319, 8); h.writeUInt16LE(fields.yMax ?? 199, 10);
    h.writeUInt16LE(fields.bytesPerLine ?? 320, 66);
    if (fields.planes !== undefined) h[65] = fields.planes;
    if (fields.bits !== undefined) h[3] = fields.bits;
    const trailer = Buffer.alloc(769);
    trailer[0] = 0x0C;
    return Buffer.concat([h, Buffer.alloc(fields.body ?? 100, 0xC1), trailer]);
  };
  const cases = [
    ['notes.txt', Buffer.from('shopping list\n'), /neither a PCX nor a PNG/],
    ['big.pcx', header({ xMax: 639, yMax: 479, bytesPerLine: 640 }), /larger than the 320 x 200/],
    ['huge.pcx', header({ xMax: 65535, yMax: 65535, bytesPerLine: 2 }), /line length|larger than/],
    ['planes.pcx', header({ planes: 4, bits: 1 }), /256-colour/],
    ['short.pcx', Buffer.from([0x0A, 5, 1, 8]), /too short/],
    ['broken.png', Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3]), /PNG/],
  ];
  const before = await page.evaluate(() => FS.readdir('/folder').length);
  for (const [name, bytes, expected] of cases) {
    const file = path.join(dir, name);
    fs.writeFileSync(file, bytes);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 5000 });
    const message = await page.$eval('#message', (e) => e.textContent);
    assert.match(message, expected, name);
    assert.ok(message.includes(name), message);
    await page.$eval('#message', (e) => { e.textContent = ''; });
  }
  assert.equal(await page.evaluate(() => FS.readdir('/folder').length), before, 'nothing went into the folder');
  // Still running: the File menu opens and closes.
  const keys = await page.evaluate(() => Module._chromapad_keys_seen());
  await web.play(page, 'key F\nkey Esc');
  assert.equal(await page.evaluate(() => Module._chromapad_keys_seen()), keys + 2);
  fs.rmSync(dir, { recursive: true, force: true });
}));

test('a full browser storage is told in the page and the picture stays', () => withPage(async (page) => {
  const session = await page.target().createCDPSession();
  await session.send('Storage.overrideQuotaForOrigin', { origin: new URL(base).origin, quotaSize: 1 });
  await web.play(page, TO_MENU + '\n' + LINE_TOOL + '\nmove 50 50\npress left\nmove 70 90\nrelease left\nclick right\nwait 100' +
    '\nkey F\nkey A\nkey Enter\nwait 50\ntype "FULL.PCX\\n"\nwait 100');
  await page.waitForFunction(() => /storage/.test(document.getElementById('message').textContent), { timeout: 10000 });
  assert.match(await page.$eval('#message', (e) => e.textContent), /full.*Download/);
  assert.ok((await page.evaluate(() => FS.readdir('/folder'))).some((n) => /^full\.pcx$/i.test(n)));
  assert.equal((await web.screenState(page)).vram[90 * 320 + 70], 15, 'the picture is still on screen');
}));

test('a page opened from a file instead of a server says so', async () => {
  const browser = await web.launch();
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.join(web.WEB_BUILD, 'chromapad.html'));
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 10000 });
    assert.match(await page.$eval('#message', (e) => e.textContent), /web server.*make serve-web/);
  } finally {
    await browser.close();
  }
});

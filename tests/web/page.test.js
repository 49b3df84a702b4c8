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
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext('2d').drawImage(canvas, 0, 0);
    const row = copy.getContext('2d').getImageData(0, Math.floor(canvas.height / 50), canvas.width, 1).data;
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

// What a person sees at a canvas pixel: a screenshot of the page there, and
// the picture canvas alone.
async function seenAt(page, x, y) {
  const p = await web.canvasPoint(page, x, y);
  // Within the viewport as it is: a larger one would lay the page out anew.
  const shot = await page.screenshot({ clip: { x: Math.floor(p.x), y: Math.floor(p.y), width: 1, height: 1 }, encoding: 'base64',
    captureBeyondViewport: false });
  return page.evaluate(async (shot, x, y) => {
    const picture = await new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.src = 'data:image/png;base64,' + shot;
    });
    const rgb = (source, sx, sy) => {
      const c = document.createElement('canvas');
      c.width = c.height = 1;
      c.getContext('2d').drawImage(source, sx, sy, 1, 1, 0, 0, 1, 1);
      return Array.from(c.getContext('2d').getImageData(0, 0, 1, 1).data.slice(0, 3));
    };
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    return { page: rgb(picture, 0, 0), picture: rgb(canvas, Math.floor((x - r.left) * canvas.width / r.width),
      Math.floor((y - r.top) * canvas.height / r.height)) };
  }, shot, p.x, p.y);
}

test('the pointer is drawn where the mouse is and moves over the picture without redrawing it', () => withPage(async (page) => {
  await web.play(page, TO_MENU);
  // Over the menu bar, whose blue the pointer's black and white both differ from.
  await web.play(page, 'move 150 3');
  assert.deepEqual(await web.pointerAt(page), { x: 150, y: 3 });
  const over = await seenAt(page, 150, 3);
  assert.notDeepEqual(over.page, over.picture, 'the pointer shows at its hot spot');
  await web.play(page, 'move 150 100');
  const left = await seenAt(page, 150, 3);
  assert.deepEqual(left.page, left.picture, 'the picture again once the pointer left');
  await page.evaluate(() => {
    window.drawnForTest = { picture: 0, pointer: 0 };
    const shown = Module.chromapadPage, blit = shown.blit, pointer = shown.pointer;
    shown.blit = function () { ++drawnForTest.picture; return blit.apply(this, arguments); };
    shown.pointer = function () { ++drawnForTest.pointer; return pointer.apply(this, arguments); };
  });
  for (let k = 0; k < 20; ++k) await web.play(page, 'move ' + (60 + 9 * k) + ' ' + (60 + 5 * k));
  const counts = await page.evaluate(() => window.drawnForTest);
  assert.equal(counts.picture, 0, 'the picture canvas was drawn again');
  assert.ok(counts.pointer >= 20, counts.pointer + ' pointer moves shown');
}));

test('after the arrow keys move the pointer, the mouse moves it on from there', () => withPage(async (page) => {
  await web.play(page, TO_MENU + '\n' + LINE_TOOL + '\nmove 100 100');
  assert.deepEqual(await web.pointerAt(page), { x: 100, y: 100 });
  await web.play(page, 'key Right Right Right Right Down Down');
  const moved = await web.pointerAt(page);
  assert.notDeepEqual(moved, { x: 100, y: 100 }, 'the keys moved the pointer');
  // The person's mouse goes 10 right and 4 down, then drags 30 and 20 more.
  const mouseTo = async (x, y) => {
    const p = await web.canvasPoint(page, x, y);
    await page.mouse.move(p.x, p.y);
    await web.sleep(60);
  };
  await mouseTo(110, 104);
  assert.deepEqual(await web.pointerAt(page), { x: moved.x + 10, y: moved.y + 4 });
  await page.mouse.down();
  await web.sleep(60);
  await mouseTo(140, 124);
  await page.mouse.up();
  await web.sleep(60);
  const end = { x: moved.x + 40, y: moved.y + 24 };
  assert.deepEqual(await web.pointerAt(page), end);
  await web.play(page, 'click right\nwait 100');
  const steps = TO_MENU + '\n' + LINE_TOOL + '\nmove 100 100\nkey Right Right Right Right Down Down\n' +
    'move ' + (moved.x + 10) + ' ' + (moved.y + 4) + '\npress left\nmove ' + end.x + ' ' + end.y + '\nrelease left\n' +
    'click right\nwait 100';
  const state = await web.screenState(page);
  samePicture(state, web.playerState(steps), 'the line drawn on from the keys\' pointer');
  assert.equal(state.vram[end.y * 320 + end.x], 15, 'the line ends under the pointer');
  // Off the picture and back: the pointer is where the mouse is again.
  await web.play(page, 'move 50 50');
  assert.deepEqual(await web.pointerAt(page), { x: 50, y: 50 });
}));

test('a tone the program plays sounds at its frequency and stops', () => withPage(async (page) => {
  // The message box's close box beeps at 444 Hz for 50 ms.
  await web.play(page, TO_MENU + '\nkey F\nkey L\nkey Enter\nwait 50\ntype "NONE.PCX\\n"\nwait 300');
  await page.evaluate(() => {
    window.speakerForTest = [];
    window.speakerSampler = setInterval(() => {
      const s = JSON.stringify(window.chromapadSpeaker());
      if (speakerForTest[speakerForTest.length - 1] !== s) speakerForTest.push(s);
    }, 1);
  });
  const click = 'move 99 90\nwait 50\npress left\nwait 50\nrelease left\nwait 1000';
  await web.play(page, click);
  const states = (await page.evaluate(() => { clearInterval(speakerSampler); return speakerForTest; })).map((s) => JSON.parse(s));
  const sounding = states.filter((s) => s && s.gain > 0);
  assert.ok(sounding.length > 0, 'no tone: ' + JSON.stringify(states));
  for (const s of sounding) assert.ok(Math.abs(s.frequency - 444) < 0.5, JSON.stringify(s));
  // Resuming the context takes a moment: it runs once the tone began, if not at once.
  assert.ok(states.slice(states.indexOf(sounding[0])).some((s) => s.state === 'running'),
    'the audio context never ran: ' + JSON.stringify(states));
  assert.equal(states[states.length - 1].gain, 0, 'the tone stopped: ' + JSON.stringify(states));
  const trace = web.playerTrace(TO_MENU + '\nkey F\nkey L\nkey Enter\nwait 50\ntype "NONE.PCX\\n"\nwait 300\n' + click);
  assert.ok(trace.some((line) => / beep 444 50$/.test(line)), 'the script player beeps there too');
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

// An indexed PNG of size w x h whose pixel (x, y) is index (x + 3 y) mod 256,
// with palette entry i = (4i mod 256, 252 - 4i mod 256, 128), written by hand.
function indexedPng(w, h) {
  const zlib = require('node:zlib');
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 3;
  const plte = Buffer.alloc(768);
  for (let i = 0; i < 256; ++i) { plte[3 * i] = (4 * i) & 255; plte[3 * i + 1] = 252 - ((4 * i) & 255); plte[3 * i + 2] = 128; }
  const rows = Buffer.alloc((w + 1) * h);
  for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) rows[y * (w + 1) + 1 + x] = (x + 3 * y) & 255;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', ihdr),
    chunk('PLTE', plte), chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

test('a PNG opened into the folder is chromapad-convert\'s PCX and Loads as its pixels and palette', () => withPage(async (page) => {
  await web.play(page, TO_MENU);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chromapad-png-'));
  const png = path.join(dir, 'wide picture.png');
  fs.writeFileSync(png, indexedPng(400, 240));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([png]);
  await page.waitForFunction(() => /in the folder as/.test(document.getElementById('message').textContent), { timeout: 15000 });
  const message = await page.$eval('#message', (e) => e.textContent);
  assert.match(message, /as WIDEPICT\.PCX .*cut to 320 x 200/, message);
  // Byte for byte what the command-line converter makes of the same file.
  const converted = path.join(dir, 'native.pcx');
  const convert = require('node:child_process').spawnSync(path.join(path.dirname(process.env.CHROMAPAD_SCRIPT ||
    path.join(__dirname, '..', '..', 'build', 'chromapad-script')), 'chromapad-convert'), [png, converted]);
  assert.equal(convert.status, 0, String(convert.stderr));
  const inPage = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/folder/WIDEPICT.PCX'))));
  assert.ok(inPage.equals(fs.readFileSync(converted)), 'the page\'s PCX is chromapad-convert\'s');
  await web.play(page, 'key F\nkey L\nkey Enter\nwait 50\ntype "WIDEPICT.PCX\\n"\nwait 50\nkey Enter\nwait 50\nkey y\nwait 200');
  const loaded = await web.screenState(page);
  // Below the menu bar, which the program draws over the picture.
  for (let y = 30; y < 200; ++y)
    for (let x = 0; x < 320; ++x) assert.equal(loaded.vram[y * 320 + x], (x + 3 * y) & 255, 'pixel ' + x + ',' + y);
  for (let i = 0; i < 256; ++i) assert.deepEqual(loaded.dac.slice(3 * i, 3 * i + 3), [i & 63, 63 - (i & 63), 32], 'colour ' + i);
  fs.rmSync(dir, { recursive: true, force: true });
}));

test('a print lands in the folder as the script player\'s capture and shows as pages', () => withPage(async (page) => {
  const steps = TO_MENU + '\n' + LINE_TOOL + '\nmove 20 40\npress left\nmove 300 190\nrelease left\nclick right\nwait 100\n' +
    'key F\nkey P\nkey Enter\nwait 100\nkey A\nkey Enter\nwait 100\nkey y\nwait 4000';
  await web.play(page, steps);
  await page.waitForFunction(() => FS.readdir('/folder').some((n) => /^lpt1\.prn$/i.test(n)), { timeout: 30000 });
  await web.settle(page, 1000, 60000);
  const capture = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/folder/' + FS.readdir('/folder').find((n) => /^lpt1\.prn$/i.test(n))))));
  const player = web.playerFiles(steps, ['lpt1.prn']);
  assert.ok(capture.length > 1000, capture.length + ' bytes printed');
  assert.ok(capture.equals(player['lpt1.prn']), 'the page printed ' + capture.length + ' bytes, the player ' + player['lpt1.prn'].length);
  await page.click('#download');
  await page.evaluate(() => Array.from(document.querySelectorAll('#files a')).find((a) => /as printed pages/.test(a.textContent)).click());
  await page.waitForFunction(() => document.querySelectorAll('#preview canvas').length > 0, { timeout: 10000 });
  const inked = await page.evaluate(() => {
    const sheet = document.querySelector('#preview canvas');
    const data = sheet.getContext('2d').getImageData(0, 0, sheet.width, sheet.height).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] === 0) ++n;
    return n;
  });
  assert.ok(inked > 100, inked + ' dots inked on the first page');
}));

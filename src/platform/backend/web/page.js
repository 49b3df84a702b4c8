// The page around Chromapad: the canvas and its layout, keyboard and mouse,
// the speaker, the folder kept in the browser's storage (IndexedDB), opening
// pictures into it and downloading files out of it.
'use strict';

(function () {
  var FOLDER = '/folder';
  var RESCUE_KEY = 'chromapad-rescue';   // a rescue picture not yet in the folder's storage
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var messageLine = document.getElementById('message');
  var filesPanel = document.getElementById('files');
  var pointerCanvas = document.getElementById('pointer');
  var shownPicture = shownThroughBitmaps(canvas, false);
  var shownPointer = shownThroughBitmaps(pointerCanvas, true);
  var pointerShown = false;
  var running = false;
  var image = null;

  function say(text, isError) {
    messageLine.textContent = text;
    messageLine.className = isError ? 'error' : '';
  }

  if (location.protocol === 'file:') {
    say('This page must come from a web server, not from a file: run "make serve-web" and open the address it prints.', true);
    window.Module = { noInitialRun: true, instantiateWasm: function () { return {}; } };
    return;
  }

  // ------------------------------------------------------------ drawing

  // A canvas that shows ImageBitmaps: once handed over, a picture costs the
  // browser nothing more, where a 2D canvas is copied out again at every
  // frame in which anything on the page changes (the moving pointer's cell).
  // draw(image, x, y, w, h) shows image, whose part x, y, w, h is new.
  function shownThroughBitmaps(element, alpha) {
    var renderer = window.OffscreenCanvas && element.getContext('bitmaprenderer', { alpha: alpha });
    if (!renderer) {
      var direct = element.getContext('2d', { alpha: alpha });
      return { draw: function (image, x, y, w, h) { direct.putImageData(image, 0, 0, x, y, w, h); } };
    }
    var backing = null, backingContext = null;
    return {
      // All of it each time: handing the bitmap over leaves the backing blank.
      draw: function (image) {
        if (!backing || backing.width !== image.width || backing.height !== image.height) {
          backing = new OffscreenCanvas(image.width, image.height);
          backingContext = backing.getContext('2d', { alpha: alpha });
        }
        backingContext.putImageData(image, 0, 0);
        renderer.transferFromImageBitmap(backing.transferToImageBitmap());
      },
    };
  }

  function layout() {
    canvasRect = null;
    var ratio = window.devicePixelRatio || 1;
    var width = Math.max(4, Math.floor(stage.clientWidth * ratio));
    var height = Math.max(3, Math.floor(stage.clientHeight * ratio));
    if (running) Module._chromapad_layout(width, height);
  }

  var page = {
    resizeCanvas: function (width, height) {
      var ratio = window.devicePixelRatio || 1;
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
      canvasRect = null;
      image = null;
    },
    blit: function (heap, pixels, width, height, x, y, w, h) {
      if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== pixels || image.width !== width) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
      }
      shownPicture.draw(image, x, y, w, h);
    },
    // The pointer's cell at (x, y) of the canvas, w x h pixels (w 0: none);
    // fresh when its pixels changed, not only its place.
    pointer: function (heap, pixels, x, y, w, h, fresh) {
      var shown = w > 0 && h > 0;
      if (shown !== pointerShown) {
        pointerShown = shown;
        pointerCanvas.style.visibility = shown ? 'visible' : 'hidden';
      }
      if (!shown) return;
      var ratio = window.devicePixelRatio || 1;
      if (pointerCanvas.width !== w || pointerCanvas.height !== h) {
        pointerCanvas.width = w;
        pointerCanvas.height = h;
        pointerCanvas.style.width = w / ratio + 'px';
        pointerCanvas.style.height = h / ratio + 'px';
        fresh = true;
      }
      if (fresh) shownPointer.draw(new ImageData(new Uint8ClampedArray(heap.buffer, pixels, w * h * 4), w, h), 0, 0, w, h);
      pointerCanvas.style.transform = 'translate(' + x / ratio + 'px,' + y / ratio + 'px)';
    },
    speaker: function (hz) { speaker(hz); },
    persist: function () { persist(); },
    ended: function (code) {
      running = false;
      say('Chromapad has ended (exit code ' + code + '). Reload the page to start it again.');
    },
  };

  // ------------------------------------------------------------ sound

  var audio = null, oscillator = null, gain = null, quietTimer = null;

  // Browsers start sound only after a key or a click.
  function startAudio() {
    if (audio) return;
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio = new AudioContext();
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    audio.suspend();
  }

  function speaker(hz) {
    if (!audio) return;
    if (quietTimer !== null) { clearTimeout(quietTimer); quietTimer = null; }
    if (hz > 0) {
      oscillator.frequency.setValueAtTime(hz, audio.currentTime);
      gain.gain.setValueAtTime(0.06, audio.currentTime);
      audio.resume();
    } else {
      gain.gain.setValueAtTime(0, audio.currentTime);
      // A silent context still costs the CPU: let it sleep.
      quietTimer = setTimeout(function () { quietTimer = null; audio.suspend(); }, 2000);
    }
  }

  // For the page's tests: what the speaker's oscillator is doing now.
  window.chromapadSpeaker = function () {
    return audio ? { state: audio.state, frequency: oscillator.frequency.value, gain: gain.gain.value } : null;
  };

  // ------------------------------------------------------------ input

  function wake() {
    if (Module.chromapadWake) Module.chromapadWake();
  }

  function keyDown(event) {
    startAudio();
    if (!running) return;
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    // The browser keeps its own keys for full screen and its tools.
    if (event.code === 'F11' || event.code === 'F12' || event.metaKey) return;
    if (event.repeat) {
      // The PC keyboard repeats held keys itself.
      if (event.code) event.preventDefault();
      return;
    }
    var buffer = Module._chromapad_key_buffer();
    var used = stringToUTF8(event.code || '', buffer, 32) + 1;
    stringToUTF8(event.key || '', buffer + used, 95 - used);
    if (Module._chromapad_key_down(event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.shiftKey ? 1 : 0)) {
      event.preventDefault();
      wake();
    }
  }

  function keyUp(event) {
    if (!running) return;
    stringToUTF8(event.code || '', Module._chromapad_key_buffer(), 32);
    Module._chromapad_key_up();
    wake();
  }

  var buttonsDown = 0;

  // Where the canvas is on the page, asked again only after a layout: asking
  // at every move would make the browser lay the page out each time.
  var canvasRect = null;

  function mouse(event, buttons) {
    if (!running) return;
    if (!canvasRect) canvasRect = canvas.getBoundingClientRect();
    var rect = canvasRect;
    var x = Math.floor((event.clientX - rect.left) * canvas.width / rect.width);
    var y = Math.floor((event.clientY - rect.top) * canvas.height / rect.height);
    Module._chromapad_mouse(x, y, buttons);
    wake();
  }

  // Only a press on the picture is the program's; moves and releases count
  // anywhere, so a drag may leave the picture.
  function buttonBit(event) { return event.button === 0 ? 1 : event.button === 2 ? 2 : event.button === 1 ? 4 : 0; }

  // Moves reach the program once an animation frame, the last one of the
  // frame; a press or release first gives it the move before it.
  var pendingMove = null;

  function giveMove() {
    var event = pendingMove;
    pendingMove = null;
    if (event) mouse(event, buttonsDown);
  }

  canvas.addEventListener('mousedown', function (event) {
    startAudio();
    canvas.focus();
    event.preventDefault();
    giveMove();
    buttonsDown |= buttonBit(event);
    mouse(event, buttonsDown);
  });
  window.addEventListener('mouseup', function (event) {
    var bit = buttonBit(event);
    if (!(buttonsDown & bit)) return;
    giveMove();
    buttonsDown &= ~bit;
    mouse(event, buttonsDown);
  });
  window.addEventListener('mousemove', function (event) {
    if (event.target !== canvas && !buttonsDown) return;
    if (!pendingMove) requestAnimationFrame(giveMove);
    pendingMove = event;
  });
  canvas.addEventListener('mouseleave', function () {
    giveMove();
    if (running && !buttonsDown) Module._chromapad_mouse_left();
  });
  stage.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('keydown', keyDown);
  window.addEventListener('keyup', keyUp);
  window.addEventListener('blur', function () {
    buttonsDown = 0;
    if (running) { Module._chromapad_blur(); wake(); }
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // The toolbar may wrap onto a second line (a long message): the stage shrinks.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function (e) { say('Full screen refused: ' + e.message, true); });
  }

  // Buttons give the keyboard back to the picture at once.
  function button(id, action) {
    var element = document.getElementById(id);
    element.addEventListener('click', function (event) { element.blur(); action(event); });
  }
  button('fullscreen', toggleFullscreen);

  // ------------------------------------------------------------ the folder

  // The folder lives in the page's memory (the program's files) and is kept
  // in IndexedDB, one record a file, after every change.
  var DB_NAME = 'chromapad', STORE = 'folder';
  var database = null;        // null: the browser gives no storage
  var stored = {};            // name -> size:mtime of what IndexedDB holds
  var storing = false, storeAgain = false, storageFailed = false;

  function signature(name) {
    var st = FS.stat(FOLDER + '/' + name);
    return st.size + ':' + st.mtime.getTime();
  }

  function persist() {
    if (!database) return;
    if (storing) { storeAgain = true; return; }
    var now = {}, changed = [], removed = [];
    folderNames().forEach(function (name) {
      now[name] = signature(name);
      if (stored[name] !== now[name]) changed.push(name);
    });
    Object.keys(stored).forEach(function (name) { if (!(name in now)) removed.push(name); });
    if (changed.length === 0 && removed.length === 0) return;
    storing = true;
    var finish = function (error) {
      storing = false;
      if (error) {
        storageFailed = true;
        say('The browser\'s storage did not take the folder (' + storageError(error) + '). Your files are still in ' +
            'this page: use Download... to keep them.', true);
      } else {
        stored = now;
        rescueStored();
        if (storageFailed) { storageFailed = false; say('The browser\'s storage holds the folder again.'); }
      }
      if (storeAgain) { storeAgain = false; persist(); }
    };
    try {
      var transaction = database.transaction([STORE], 'readwrite');
      var store = transaction.objectStore(STORE);
      changed.forEach(function (name) { store.put(FS.readFile(FOLDER + '/' + name), name); });
      removed.forEach(function (name) { store.delete(name); });
      transaction.oncomplete = function () { finish(null); };
      // A full quota aborts the transaction; its error says why.
      transaction.onabort = function () { finish(transaction.error || new Error('the write was abandoned')); };
    } catch (e) {
      finish(e);
    }
  }

  function storageError(error) {
    var text = String(error && (error.name || error.message) || error);
    return /quota/i.test(text) ? 'it is full' : text;
  }

  function folderNames() {
    try {
      return FS.readdir(FOLDER).filter(function (name) {
        return name !== '.' && name !== '..' && FS.isFile(FS.stat(FOLDER + '/' + name).mode);
      }).sort();
    } catch (e) { return []; }
  }

  function existsInFolder(name) {
    var upper = name.toUpperCase();
    return folderNames().some(function (n) { return n.toUpperCase() === upper; });
  }

  // A DOS name for a file brought in (8 + 3 letters), never one the folder has.
  function dosName(original, extension) {
    var base = original.replace(/\.[^.]*$/, '').toUpperCase().replace(/[^A-Z0-9_-]/g, '');
    if (!base) base = 'PICTURE';
    base = base.slice(0, 8);
    var name = base + extension;
    for (var n = 1; existsInFolder(name); ++n) {
      var suffix = '~' + n;
      name = base.slice(0, 8 - suffix.length) + suffix + extension;
    }
    return name;
  }

  function mountFolder() {
    FS.mkdir(FOLDER);
    var noStorage = function (why) {
      database = null;
      say('The browser gives this page no storage (' + why + '): files live only until the tab closes.', true);
      restoreRescue();
      removeRunDependency('folder');
    };
    addRunDependency('folder');
    var open;
    try {
      open = indexedDB.open(DB_NAME, 1);
    } catch (e) {
      noStorage(e.message);
      return;
    }
    open.onupgradeneeded = function () { open.result.createObjectStore(STORE); };
    open.onerror = function () { noStorage(storageError(open.error)); };
    open.onsuccess = function () {
      database = open.result;
      var cursor = database.transaction([STORE]).objectStore(STORE).openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (c) {
          FS.writeFile(FOLDER + '/' + c.key, new Uint8Array(c.value));
          stored[c.key] = signature(c.key);
          c.continue();
          return;
        }
        restoreRescue();
        removeRunDependency('folder');
      };
      cursor.onerror = function () { noStorage(storageError(cursor.error)); };
    };
  }

  // ------------------------------------------------------------ closing the tab

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  // The rescue picture is written into the folder now; IndexedDB may not
  // finish before the tab is gone, so a copy waits in localStorage too.
  function rescueOnClose() {
    if (!running) return;
    var before = folderNames();
    var line = UTF8ToString(Module._chromapad_rescue());
    var added = folderNames().filter(function (n) { return before.indexOf(n) < 0; });
    if (!line || added.length === 0) return;
    setRescueNote({ name: added[0], data: base64(FS.readFile(FOLDER + '/' + added[0])) });
    persist();
  }

  // The rescue's note: {name, data (until IndexedDB holds the file), shown
  // (once the page has told of it)}.
  function rescueNote() {
    try { return JSON.parse(localStorage.getItem(RESCUE_KEY) || 'null'); } catch (e) { return null; }
  }

  function setRescueNote(note) {
    try {
      if (note) localStorage.setItem(RESCUE_KEY, JSON.stringify(note));
      else localStorage.removeItem(RESCUE_KEY);
    } catch (e) { /* the folder's copy is all there is */ }
  }

  // IndexedDB now holds the folder: the rescue's copy is no longer needed.
  function rescueStored() {
    var note = rescueNote();
    if (!note || !note.data || !(note.name in stored)) return;
    setRescueNote(note.shown ? null : { name: note.name });
  }

  function restoreRescue() {
    var note = rescueNote();
    if (!note || !note.name) return;
    if (note.data && !existsInFolder(note.name)) {
      var text = atob(note.data), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      FS.writeFile(FOLDER + '/' + note.name, bytes);
    }
    say('The picture on screen when the page closed was kept as ' + note.name + '.');
    setRescueNote(note.data ? { name: note.name, data: note.data, shown: true } : null);
    setTimeout(persist, 0);
  }

  window.addEventListener('pagehide', rescueOnClose);

  // ------------------------------------------------------------ download

  function download(name) {
    var blob = new Blob([FS.readFile(FOLDER + '/' + name)], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  button('download', function () {
    if (filesPanel.style.display === 'block') { filesPanel.style.display = 'none'; return; }
    filesPanel.textContent = '';
    var names = folderNames();
    if (names.length === 0) filesPanel.textContent = 'The folder is empty.';
    names.forEach(function (name) {
      var link = document.createElement('a');
      link.href = '#';
      link.textContent = name + ' (' + FS.stat(FOLDER + '/' + name).size + ' bytes)';
      link.addEventListener('click', function (event) {
        event.preventDefault();
        download(name);
        filesPanel.style.display = 'none';
      });
      filesPanel.appendChild(link);
      if (/\.prn$/i.test(name)) {
        var show = document.createElement('a');
        show.href = '#';
        show.textContent = '\u2003show ' + name + ' as printed pages';
        show.addEventListener('click', function (event) {
          event.preventDefault();
          filesPanel.style.display = 'none';
          showPrinted(name);
        });
        filesPanel.appendChild(show);
      }
    });
    filesPanel.style.display = 'block';
  });

  // ------------------------------------------------------------ printed pages

  var previewPanel = document.getElementById('preview');

  // A printer capture drawn as chromapad-preview draws it: white paper, black ink.
  function showPrinted(name) {
    var path = FOLDER + '/' + name, size = lengthBytesUTF8(path) + 1, pointer = Module._malloc(size);
    stringToUTF8(path, pointer, size);
    var count = Module._chromapad_preview(pointer);
    Module._free(pointer);
    previewPanel.textContent = '';
    var close = document.createElement('button');
    close.type = 'button';
    close.textContent = 'Close ' + name;
    close.addEventListener('click', function () { previewPanel.style.display = 'none'; previewPanel.textContent = ''; });
    previewPanel.appendChild(close);
    var notes = UTF8ToString(Module._chromapad_preview_notes());
    if (count === 0 || notes) {
      var line = document.createElement('p');
      line.textContent = (count === 0 ? name + ' holds no printed page. ' : '') + notes;
      previewPanel.appendChild(line);
    }
    for (var i = 0; i < count; ++i) {
      var width = Module._chromapad_preview_width(i), height = Module._chromapad_preview_height(i);
      var sheet = document.createElement('canvas');
      sheet.width = width;
      sheet.height = height;
      var picture = new ImageData(width, height), ink = Module._chromapad_preview_ink(i);
      for (var p = 0; p < width * height; ++p) {
        var v = Module.HEAPU8[ink + p] ? 0 : 255;
        picture.data[4 * p] = picture.data[4 * p + 1] = picture.data[4 * p + 2] = v;
        picture.data[4 * p + 3] = 255;
      }
      sheet.getContext('2d').putImageData(picture, 0, 0);
      previewPanel.appendChild(sheet);
    }
    previewPanel.style.display = 'block';
  }

  // ------------------------------------------------------------ open picture

  var chooser = document.getElementById('chooser');
  button('open', function () { chooser.value = ''; chooser.click(); });
  chooser.addEventListener('change', function () {
    if (chooser.files.length) bringIn(chooser.files[0]);
  });
  stage.addEventListener('dragover', function (event) { event.preventDefault(); });
  stage.addEventListener('drop', function (event) {
    event.preventDefault();
    if (event.dataTransfer.files.length) bringIn(event.dataTransfer.files[0]);
  });

  var kMaxFileBytes = 4 * 1024 * 1024;

  function bringIn(file) {
    if (!running) { say('Chromapad is not running: reload the page first.', true); return; }
    if (file.size > kMaxFileBytes) { say(file.name + ' is too large for a 320 x 200 picture.', true); return; }
    file.arrayBuffer().then(function (buffer) {
      return window.ChromapadImport(Module, file.name, new Uint8Array(buffer));
    }).then(function (result) {
      if (result.error) { say(result.error, true); return; }
      var name = dosName(file.name, '.PCX');
      FS.writeFile(FOLDER + '/' + name, result.pcx);
      persist();
      say(file.name + ' is in the folder as ' + name + (result.note ? ' (' + result.note + ')' : '') +
          ': Load it from the program\'s File menu.');
    }).catch(function (error) {
      say('Cannot read ' + file.name + ': ' + error.message, true);
    });
  }

  // ------------------------------------------------------------ start

  window.Module = {
    canvas: canvas,
    chromapadPage: page,
    preRun: [mountFolder],
    onRuntimeInitialized: function () {
      running = true;
      layout();
      canvas.focus();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) {
      running = false;
      say('Chromapad stopped: ' + what, true);
    },
  };
})();

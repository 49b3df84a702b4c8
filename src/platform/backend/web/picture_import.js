// Pictures brought into the page's folder: a PCX file is checked by the
// program's own header reader before it goes in; a PNG picture is read with
// UPNG.js (it keeps an indexed picture's palette and pixel indices as they
// are) and turned into PCX by chromapad-convert's own code, built for the page
// as a module beside the program (converter.js).
'use strict';

(function () {
  var PNG_SIGNATURE = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  // A PNG's header claims its size before anything is unpacked.
  var MAX_PNG_PIXELS = 4096 * 4096;
  var converter = null;

  function loadConverter() {
    if (!converter) {
      converter = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = 'converter.js';
        script.onload = function () { window.ChromapadConverter().then(resolve, reject); };
        script.onerror = function () { reject(new Error('the converter could not be loaded')); };
        document.head.appendChild(script);
      });
      converter.catch(function () { converter = null; });
    }
    return converter;
  }

  function checkPcx(Module, name, bytes) {
    var buffer = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, buffer);
    var verdict = Module.UTF8ToString(Module._chromapad_check_pcx(buffer, bytes.length));
    Module._free(buffer);
    return verdict ? { error: name + ': ' + verdict } : { pcx: bytes };
  }

  // Indices one byte a pixel from rows packed at 1, 2, 4 or 8 bits.
  function unpack(data, width, height, depth) {
    var out = new Uint8Array(width * height), perRow = Math.ceil(width * depth / 8), mask = (1 << depth) - 1;
    for (var y = 0; y < height; ++y)
      for (var x = 0; x < width; ++x) {
        var bit = x * depth, byte = data[y * perRow + (bit >> 3)];
        out[y * width + x] = depth === 8 ? byte : (byte >> (8 - depth - (bit & 7))) & mask;
      }
    return out;
  }

  function readPng(name, bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.length < 33) return { error: name + ' is not a readable PNG file' };
    var width = view.getUint32(16), height = view.getUint32(20);
    if (width * height > MAX_PNG_PIXELS) return { error: name + ' is ' + width + ' x ' + height + ', far larger than the 320 x 200 screen' };
    var png;
    try {
      png = UPNG.decode(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
    } catch (e) {
      return { error: name + ' is not a readable PNG file' };
    }
    var palette = [];
    if (png.ctype === 3 && png.tabs.PLTE) {
      palette = Array.from(png.tabs.PLTE).slice(0, 768);
    } else if (png.ctype === 0 && png.depth <= 8) {
      // Grey levels are indices into a grey ramp.
      var levels = 1 << png.depth;
      for (var i = 0; i < levels; ++i) {
        var v = Math.floor(i * 255 / (levels - 1));
        palette.push(v, v, v);
      }
    } else {
      return { error: name + ' is not an indexed picture (256 colours or fewer with a palette)' };
    }
    if (!png.data || png.data.length < Math.ceil(png.width * png.depth / 8) * png.height)
      return { error: name + ' is not a readable PNG file' };
    return { width: png.width, height: png.height, pixels: unpack(png.data, png.width, png.height, png.depth),
             palette: palette, transparency: !!png.tabs.tRNS };
  }

  function convert(name, image) {
    return loadConverter().then(function (C) {
      var pixels = C._malloc(image.pixels.length), palette = C._malloc(Math.max(image.palette.length, 1));
      var nameBytes = C.lengthBytesUTF8(name) + 1, namePtr = C._malloc(nameBytes);
      C.HEAPU8.set(image.pixels, pixels);
      C.HEAPU8.set(image.palette, palette);
      C.stringToUTF8(name, namePtr, nameBytes);
      var ok = C._convert_indexed(image.width, image.height, pixels, palette, image.palette.length / 3,
                                  image.transparency ? 1 : 0, namePtr);
      C._free(pixels); C._free(palette); C._free(namePtr);
      if (!ok) return { error: name + ': ' + C.UTF8ToString(C._convert_error()) };
      var pcx = C.HEAPU8.slice(C._convert_pcx(), C._convert_pcx() + C._convert_pcx_size());
      return { pcx: pcx, note: C.UTF8ToString(C._convert_notes()) };
    });
  }

  // A promise of {pcx, note} for the folder, or {error} to tell the user.
  window.ChromapadImport = function (Module, name, bytes) {
    var isPng = bytes.length >= 8 && PNG_SIGNATURE.every(function (b, i) { return bytes[i] === b; });
    if (isPng) {
      var image = readPng(name, bytes);
      return image.error ? Promise.resolve(image) : convert(name, image);
    }
    if (bytes.length === 0 || bytes[0] !== 0x0A) return Promise.resolve({ error: name + ' is neither a PCX nor a PNG picture.' });
    return Promise.resolve(checkPcx(Module, name, bytes));
  };
})();

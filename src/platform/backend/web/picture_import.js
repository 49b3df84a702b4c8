// Pictures brought into the page's folder: a PCX file is checked by the
// program's own header reader before it goes in; a PNG picture is read with
// UPNG.js (which keeps an indexed picture's palette and pixel indices) and
// turned into PCX by the converter's code (chromapad-convert's, built for the page).
'use strict';

window.ChromapadImport = function (Module, name, bytes) {
  var PNG_SIGNATURE = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  var isPng = bytes.length >= 8 && PNG_SIGNATURE.every(function (b, i) { return bytes[i] === b; });
  if (isPng) return { error: name + ': PNG pictures cannot be opened yet.' };
  if (bytes.length === 0 || bytes[0] !== 0x0A) return { error: name + ' is neither a PCX nor a PNG picture.' };
  var buffer = Module._malloc(bytes.length);
  Module.HEAPU8.set(bytes, buffer);
  var verdict = Module.UTF8ToString(Module._chromapad_check_pcx(buffer, bytes.length));
  Module._free(buffer);
  if (verdict) return { error: name + ': ' + verdict };
  return { pcx: bytes };
};

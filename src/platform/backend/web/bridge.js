// What the web back end asks of the page: waiting, drawing, sound and the
// folder's storage. The page itself (page.js) sets Module.chromapadPage.
mergeInto(LibraryManager.library, {
  // Gives the browser its turn for up to ms milliseconds; an input event
  // (page.js calls Module.chromapadWake) ends the wait at once.
  chromapad_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = false;
      var timer = null;
      var finish = function () {
        if (done) return;
        done = true;
        if (timer !== null) clearTimeout(timer);
        Module.chromapadWake = null;
        wakeUp();
      };
      Module.chromapadWake = finish;
      if (ms <= 0) {
        // A turn without the 4 ms that chained timers cost.
        if (!Module.chromapadChannel) {
          Module.chromapadChannel = new MessageChannel();
          Module.chromapadChannel.port1.onmessage = function () {
            var f = Module.chromapadWake;
            if (f) f();
          };
        }
        Module.chromapadChannel.port2.postMessage(0);
      } else {
        timer = setTimeout(finish, ms);
      }
    });
  },

  chromapad_canvas: function (width, height) {
    Module.chromapadPage.resizeCanvas(width, height);
  },

  chromapad_blit: function (pixels, width, height, x, y, w, h) {
    Module.chromapadPage.blit(HEAPU8, pixels, width, height, x, y, w, h);
  },

  chromapad_pointer: function (pixels, x, y, w, h, fresh) {
    Module.chromapadPage.pointer(HEAPU8, pixels, x, y, w, h, fresh);
  },

  chromapad_speaker: function (hz) {
    Module.chromapadPage.speaker(hz);
  },

  chromapad_persist: function () {
    Module.chromapadPage.persist();
  },

  chromapad_ended: function (code) {
    Module.chromapadPage.ended(code);
  },
});

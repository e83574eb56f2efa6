// The web backend's imports (platform/web/browser.cpp), linked into each program's module with --js-library. Each
// hands over to the page's host, Module.wormHost (web/site/worm_host.js), so the behaviour lives there; the only
// work here is moving numbers and strings across the WebAssembly boundary.
mergeInto(LibraryManager.library, {
  worm_now_ms: function () {
    return performance.now();
  },

  worm_wall_clock_ms: function () {
    return Date.now();
  },

  // The turn's start, made once: no new function for every turn.
  $WormTurn: {
    wakeAtMs: 0,
    start: function (wakeUp) {
      Module.wormHost.takeTurn(WormTurn.wakeAtMs, wakeUp);
    },
  },

  // Asynchronous (ASYNCIFY_IMPORTS): the program's stack is set aside while the browser runs, and taken up again
  // when the host wakes it, with 1 when the page was hidden meanwhile.
  worm_take_turn__deps: ["$Asyncify", "$WormTurn"],
  worm_take_turn: function (wakeAtMs) {
    WormTurn.wakeAtMs = wakeAtMs;
    return Asyncify.handleSleep(WormTurn.start);
  },

  worm_take_key_name: function (buffer, size) {
    var name = Module.wormHost.takeKeyName();
    if (!name) return 0;
    stringToUTF8(name, buffer, size);
    return lengthBytesUTF8(name);
  },

  worm_played_samples: function () {
    return Module.wormHost.playedSamples();
  },

  worm_queue_samples: function (samples, count) {
    Module.wormHost.queueSamples(HEAP16, samples >> 1, count);
  },

  worm_take_back_silence: function (idleSamples) {
    Module.wormHost.takeBackSilence(idleSamples);
  },

  worm_sound_ending: function () {
    Module.wormHost.soundEnding();
  },

  worm_attach_screen: function (pixels, changeCount) {
    Module.wormHost.attachScreen(HEAPU8, pixels, HEAPU32, changeCount >> 2);
  },

  worm_attach_clock_readings: function (clockReadings) {
    Module.wormHost.attachClockReadings(HEAPU32, clockReadings >> 2);
  },

  worm_first_clock_reading: function (clockUnits) {
    Module.wormHost.firstClockReading(clockUnits);
  },

  worm_show_graphics: function (shown) {
    Module.wormHost.showGraphics(shown !== 0);
  },

  worm_key_read: function (found, changeCount, delayTurns) {
    Module.wormHost.keyRead(found !== 0, changeCount, delayTurns);
  },

  worm_write_diagnostic: function (line) {
    Module.wormHost.writeDiagnostic(UTF8ToString(line));
  },
});

// The JavaScript side of the boundary with the page (declared in web_host.h), handed to Emscripten
// as a library. Each function passes the call on to the page's host object (page.js), given to the
// module as Module.host; the waits suspend the program through Asyncify until the host wakes it.
mergeInto(LibraryManager.library, {
  korvanel_js_now: function () {
    return performance.now();
  },
  korvanel_js_time_of_day: function (out) {
    var d = new Date();
    HEAP32[out >> 2] = d.getHours();
    HEAP32[(out >> 2) + 1] = d.getMinutes();
    HEAP32[(out >> 2) + 2] = d.getSeconds();
    HEAP32[(out >> 2) + 3] = Math.floor(d.getMilliseconds() / 10);
  },
  korvanel_js_wait__deps: ['$Asyncify'],
  korvanel_js_wait: function (ms, wakeOnKey) {
    Asyncify.handleSleep(function (wakeUp) {
      Module.host.wait(ms, wakeOnKey !== 0, wakeUp);
    });
  },
  korvanel_js_frame_changed: function () {
    Module.host.frameChanged();
  },
  korvanel_js_audio_state: function () {
    return Module.host.audioState();
  },
  korvanel_js_audio_runs: function () {
    return Module.host.audioRuns();
  },
  korvanel_js_audio_start_ms: function () {
    return Module.host.audioStartMs();
  },
  korvanel_js_audio_played: function () {
    return Module.host.audioPlayed();
  },
  korvanel_js_audio_push: function (samples, count, start) {
    Module.host.audioPush(HEAPF32.slice(samples >> 2, (samples >> 2) + count), start);
  },
  korvanel_js_audio_run: function (run) {
    Module.host.audioRun(run !== 0);
  },
  korvanel_js_key_wanted: function () {
    Module.host.keyWanted();
  },
  korvanel_js_ended: function (code) {
    Module.host.ended(code);
  },
  korvanel_js_record_line: function (text, length) {
    Module.host.recordLine(UTF8ToString(text, length));
  },
  korvanel_js_console: function (text, length) {
    console.warn(UTF8ToString(text, length));
  },
  korvanel_js_toggle_full_screen: function () {
    Module.host.toggleFullScreen();
  },
  korvanel_js_reading_line: function (reading) {
    if (window.korvanelReadingLine) window.korvanelReadingLine(reading !== 0);
  },
});

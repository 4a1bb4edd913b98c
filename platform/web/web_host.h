// The C++ side of the boundary with the page: the few functions the page's JavaScript library
// (korvanel_library.js) provides. Everything the browser knows (canvas, keys, timers, sound) is
// behind these; nothing else in the program calls JavaScript.
#pragma once

#include <cstdint>

extern "C" {

// performance.now(), in milliseconds with fractions.
double korvanel_js_now();
// The local time of day: hours, minutes, seconds, hundredths.
void korvanel_js_time_of_day(int* out4);
// Asynchronous (through Asyncify): gives the browser the thread for about `ms` milliseconds
// (0: only as long as it takes to handle what is waiting; below 0: no time limit). With
// `wakeOnKey`, a key press ends the wait at once.
void korvanel_js_wait(double ms, int wakeOnKey);
// The frame has changed: the page repaints it at its next display frame.
void korvanel_js_frame_changed();
// Sound. The page's word on its output: its state (below); how many times it has started running;
// how long its last start took, from asking to running, in milliseconds (-1 before the first).
// The index in the sample stream its output has reached (an estimate between its reports; the
// stream runs on with the audio clock, silent where it has no samples, and stands still while the
// output does not run); samples for it, the first at stream index `start`. And the program's word
// to it: run (1), or rest (0) once the samples given have played. The page starts its output on
// its own only at the first key, the one moment a browser lets it.
int korvanel_js_audio_state();
int korvanel_js_audio_runs();
double korvanel_js_audio_start_ms();
double korvanel_js_audio_played();
void korvanel_js_audio_push(const float* samples, int count, double start);
void korvanel_js_audio_run(int run);
// A poll for a key found none (for the tests, which type at the program's waits for a key).
void korvanel_js_key_wanted();
// The program has ended with `code`: the page says so and offers a new game.
void korvanel_js_ended(int code);
// One line of this game's recording (`length` bytes, its newline included): the page keeps them
// and offers the whole as a download once the game has ended.
void korvanel_js_record_line(const char* text, int length);
void korvanel_js_toggle_full_screen();
// The program reads a line of text (1) or no longer (0): the page's on-screen keys offer the
// system keyboard for it.
void korvanel_js_reading_line(int reading);
// A line (`length` bytes, no newline) for the browser's console: what the program would write to
// its standard error.
void korvanel_js_console(const char* text, int length);

// What the page calls: the frame as RGBA when it changed since the last call (else null); a key
// press with the browser's KeyboardEvent code and key (UTF-8) and the modifier flags below.
std::uint8_t* korvanel_web_frame();
void korvanel_web_key(const char* code, const char* key, int modifiers);
// How many keys wait in the keyboard buffer (for the tests, which type ahead).
int korvanel_web_keys_waiting();
const std::int32_t* korvanel_web_frame_regions();
}

namespace platform::web {

constexpr int kModShift = 1;
constexpr int kModCtrl = 2;
constexpr int kModAlt = 4;
constexpr int kModAltGraph = 8;
constexpr int kModRepeat = 16;

// The states of korvanel_js_audio_state: no sound (none in this browser, or no key yet); resting
// (never started, suspended, or a start the browser refused); starting; running.
constexpr int kAudioNone = 0;
constexpr int kAudioResting = 1;
constexpr int kAudioStarting = 2;
constexpr int kAudioRunning = 3;

}  // namespace platform::web

// The keyboard, PC speaker, timing, line input, random-number and exit services the game calls.
// Every operation runs to completion in the caller's thread; only a started tone goes on by itself.
#pragma once

#include <cstdint>
#include <string>

// True while a key waits; consumes nothing.
bool KeyPressed();
// Waits for a key and consumes it. A function or cursor key gives character 0 first and its PC scan
// code at the next call. After Ctrl+Break the next call ends the program with exit code 255.
unsigned char ReadKey();

void Sound(int hz);  // a continuous tone, replacing any other; 18 Hz or less is ignored
void NoSound();
void Delay(int ms);  // keys typed meanwhile stay queued

// Text cursor of the line input: 1-based cells of an 80 × 25 grid of 8 × 16 pixel cells.
void GotoXY(int column, int row);
// Reads one edited line at the text cursor; its first `maxLength` characters become `text`.
void ReadLn(std::string& text, std::size_t maxLength);

int Random(int n);  // 0 to n − 1
void Randomize();   // seeds Random from the time of day, to the hundredth of a second
unsigned char UpCase(unsigned char ch);
std::string Str(long value);
std::string CharToText(unsigned char ch);  // a key drawn on the screen is a one-character text

[[noreturn]] void Halt(int exitCode);

// Inside the platform: the console's own, for the screen's start and for read_line.
#pragma once

void console_reset();              // cursor home, no half-read sequence
void console_backspace(int cells); // read_line's echo of a deleted character

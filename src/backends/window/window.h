// The window backend's own (this folder): its key map and the picture's place in the window.
#pragma once

#include <cstdint>

// The window's key map: an SDL key and its modifiers as the game's key code; 0 for a key the
// game does not have (backend_window.cpp).
uint16_t window_key_code(int sdl_sym, int sdl_mod);

// The picture's place in an output of out_w x out_h pixels: as large as fits, the shape of the
// screen kept, centred (window_fit.cpp). At a whole scale every screen pixel is scale x scale.
struct picture_rect {
  int x, y, w, h;
};
picture_rect fit_picture(int out_w, int out_h);
int opening_scale(int usable_w, int usable_h); // the largest whole scale whose picture fits, at least 1

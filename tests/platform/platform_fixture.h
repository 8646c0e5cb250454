// A fresh headless screen for every test: both planes cleared, no key script, no quit.
#pragma once

#include <gtest/gtest.h>

#include "platform/key_script.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

struct headless_screen : ::testing::Test {
  void SetUp() override {
    platform_open(headless_backend(), "");
    key_script_reset();
    stop_recording();
    quit_requested = 0;
    graphics_start();
  }
  void TearDown() override {
    closegraph();
    key_script_reset();
    stop_recording();
    quit_requested = 0;
    clock_unset();
  }
};

// Screen pixels of one colour inside a rectangle, both edges included.
inline int count_color(int x1, int y1, int x2, int y2, uint8_t color) {
  int n = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) n += screen_pixel(x, y) == color;
  return n;
}

inline int count_lit(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) n += screen_pixel(x, y) != 0;
  return n;
}

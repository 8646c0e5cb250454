// A fresh headless screen for every test: both planes cleared, no key script, no quit.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/platform.h"
#include "support/screen_count.h"

struct headless_screen : ::testing::Test {
  void SetUp() override {
    platform_open(headless_backend(), "");
    key_script_reset();
    stop_recording();
    quit_reset();
    graphics_start();
  }
  void TearDown() override {
    closegraph();
    key_script_reset();
    stop_recording();
    quit_reset();
    clock_unset();
  }
};

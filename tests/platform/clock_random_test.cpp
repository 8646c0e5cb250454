// The clock and the game's random generator.
#include <ctime>

#include "platform/clock.h"
#include "platform_fixture.h"

// Pins the generator to known numbers for a seed, and the clock to real or set time.
TEST(random_numbers, the_game_generator_from_seed_1) {
  seed_random(1);
  const int expected[] = {346, 130, 10982, 1090, 11656};
  for (int e : expected) EXPECT_EQ(random_number(), e);
}

TEST(random_numbers, stay_in_15_bits_and_repeat_per_seed) {
  seed_random(65535);
  int first[100];
  for (int &r : first) {
    r = random_number();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
  seed_random(65535);
  for (int r : first) EXPECT_EQ(random_number(), r);
}

TEST(clock, reads_the_time_unless_set) {
  clock_unset();
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Two seconds of slack, as time may tick on between the two readings.
  EXPECT_LE(std::abs(clock_seconds() - now), 2);
  set_clock(820000000);
  EXPECT_EQ(clock_seconds(), 820000000);
  EXPECT_EQ(clock_seconds(), 820000000);
  // Back to real time, so the set value does not outlast this test.
  clock_unset();
}

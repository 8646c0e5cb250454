// The keys' screen: h or H from the backend, KEYS from a key script, only where the game waits
// for its next command; the box over the screen, then the screen exactly as it was, and no key
// of it read by the game or recorded.
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/planes.h"
#include "platform_fixture.h"
#include "support/fixture.h"

namespace {

// A backend that gives the keys it was handed, then ESC; it asks for a quit at the key quit_at,
// and notes what the screen showed at each key.
struct handed_keys : quiet_backend {
  std::deque<uint16_t> keys;
  std::vector<key_wait> asked;     // what each key given was for
  std::vector<std::string> shown;  // row 12 of the text
  std::vector<uint8_t> box, frame; // a pixel inside the box, one on its frame
  int quit_at = -1;
  uint16_t wait_key(key_wait wait) override {
    asked.push_back(wait);
    shown.push_back(text_row(12));
    box.push_back(screen_pixel(320, 200));
    frame.push_back(screen_pixel(320, 16 * 10 + 7)); // two lines: the box's rows 11 to 14
    if (int(asked.size()) - 1 == quit_at) request_quit();
    if (keys.empty()) return KEY_ESC;
    uint16_t k = keys.front();
    keys.pop_front();
    return k;
  }
  void show() override {}
  void present() override {}
  void sound_beep() override {}
};

std::vector<std::string> two_lines() { return {"The keys", "RETURN  the next bar"}; }

// A screen to come back to: a frame, text and a double-byte character cut by the box's side.
void busy_screen() {
  setcolor(7);
  rectangle(10, 10, 630, 390);
  setfillstyle(FILL_SOLID, 4);
  bar(300, 150, 340, 250);
  console_printf("\e[1;5HCash = 1000\e[12;30Hunder the box\e[12;7H\x8C\x9A");
}

std::vector<uint8_t> screen_bytes() {
  std::vector<uint8_t> v(&gfx_plane[0][0], &gfx_plane[0][0] + sizeof gfx_plane);
  v.insert(v.end(), &text_cells[0][0], &text_cells[0][0] + sizeof text_cells);
  v.insert(v.end(), &text_kinds[0][0], &text_kinds[0][0] + sizeof text_kinds);
  return v;
}

struct key_help : headless_screen {
  handed_keys keys;
  void TearDown() override {
    set_key_help(nullptr);
    headless_screen::TearDown();
  }
  void use_handed_keys(std::vector<uint16_t> k) {
    keys.keys.assign(k.begin(), k.end());
    platform_open(&keys, "");
    graphics_start();
  }
};

TEST_F(key_help, h_or_h_shows_the_box_and_the_next_key_gives_the_screen_back) {
  for (uint16_t h : {KEY_h, KEY_H}) {
    use_handed_keys({h, KEY_SPACE, KEY_k});
    set_key_help(two_lines);
    busy_screen();
    std::vector<uint8_t> before = screen_bytes();
    std::string dir = fixture::make_temp_dir("key-help");
    ASSERT_TRUE(record_keys_to((dir + "/rec.keys").c_str()));
    EXPECT_EQ(read_key(), KEY_k); // h and the key that closed the box are not the game's
    stop_recording();
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_EQ(fixture::read_bytes(dir + "/rec.keys").substr(0, 6), "CLOCK="); // and not recorded
    EXPECT_EQ(fixture::read_bytes(dir + "/rec.keys").find("SPACE"), std::string::npos);
    EXPECT_EQ(keys.asked, (std::vector<key_wait>{key_wait::command, key_wait::any_key, key_wait::command}))
        << "the closing key is any key's";
    // while the box showed: on black, framed in the frames' grey, its lines over the text
    EXPECT_EQ(keys.box, (std::vector<uint8_t>{4, 0, 4}));
    EXPECT_EQ(keys.frame, (std::vector<uint8_t>{4, 7, 4}));
    EXPECT_EQ(keys.shown[1].find("under the box"), std::string::npos) << keys.shown[1];
    EXPECT_NE(keys.shown[1].find("The keys"), std::string::npos) << keys.shown[1];
    keys.box.clear(), keys.frame.clear(), keys.shown.clear();
    console_printf("x"); // the cursor stands where it stood, after the double-byte character
    EXPECT_EQ(text_row(12).substr(0, 9), "      \x8C\x9Ax");
    keys.asked.clear();
    platform_open(headless_backend(), "");
  }
}

TEST_F(key_help, h_is_a_key_like_any_other_elsewhere) {
  use_handed_keys({KEY_h, KEY_H, KEY_h, KEY_RETURN});
  EXPECT_EQ(read_key(), KEY_h); // no lines given: the game's key
  set_key_help(two_lines);
  EXPECT_EQ(read_char(), 'H'); // a notice's key
  char line[8];
  EXPECT_TRUE(read_line(line, sizeof line)); // a line's character
  EXPECT_STREQ(line, "h");
  // each read tells the backend what it waits for, so a page can offer the keys that fit
  EXPECT_EQ(keys.asked,
            (std::vector<key_wait>{key_wait::command, key_wait::any_key, key_wait::line, key_wait::line}));
  platform_open(headless_backend(), "");
}

// A close of the window (or a signal) while the box shows: the screen comes back and the game
// gets its ESC.
TEST_F(key_help, a_quit_while_the_box_shows_ends_the_wait) {
  use_handed_keys({KEY_h, KEY_SPACE});
  keys.quit_at = 1;
  set_key_help(two_lines);
  busy_screen();
  std::vector<uint8_t> before = screen_bytes();
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_EQ(screen_bytes(), before);
  platform_open(headless_backend(), "");
}

// KEYS in a key script is the window's h: a SHOT= or TEXT= after it takes the box; elsewhere it
// is passed over, and a script's own h is the game's key.
TEST_F(key_help, keys_in_a_script) {
  std::string dir = fixture::make_temp_dir("key-help-script");
  set_shots_folder(dir); // where the script's TEXT= may write
  set_key_help(two_lines);
  busy_screen();
  std::vector<uint8_t> before = screen_bytes();
  std::string err;
  ASSERT_TRUE(load_key_script("KEYS TEXT=" + dir + "/box.txt x SPACE KEYS k h", &err)) << err;
  EXPECT_EQ(read_key(), KEY_SPACE);
  EXPECT_EQ(screen_bytes(), before);
  EXPECT_EQ(read_char(), 'k'); // KEYS passed over
  EXPECT_EQ(read_key(), KEY_h);
  std::string box = fixture::read_bytes(dir + "/box.txt");
  EXPECT_NE(box.find("The keys"), std::string::npos) << box;
  EXPECT_NE(box.find("RETURN  the next bar"), std::string::npos) << box;
  EXPECT_EQ(box.find("under the box"), std::string::npos) << box;
  set_key_help(nullptr);
  key_script_reset();
  ASSERT_TRUE(load_key_script("KEYS h", &err)) << err; // no lines given: KEYS is nothing
  EXPECT_EQ(read_key(), KEY_h);
  set_shots_folder("");
}

// However many lines the game gives, the box keeps inside the screen: 21 rows of 72 columns,
// a double-byte character never cut in two.
std::vector<std::string> too_many() {
  std::vector<std::string> lines;
  for (int i = 0; i < 30; i++) lines.push_back(std::string(71, 'a' + char(i % 26)) + "\x8C\x9A" + "tail");
  return lines;
}

TEST_F(key_help, a_box_of_too_much_is_cut_to_the_screen) {
  std::string dir = fixture::make_temp_dir("key-help-big");
  set_shots_folder(dir);
  set_key_help(too_many);
  std::string err;
  ASSERT_TRUE(load_key_script("KEYS TEXT=" + dir + "/box.txt x", &err)) << err;
  read_key();
  std::string box = fixture::read_bytes(dir + "/box.txt");
  EXPECT_NE(box.find(std::string(71, 'u')), std::string::npos); // the 21st line
  EXPECT_EQ(box.find(std::string(71, 'v')), std::string::npos); // no 22nd
  EXPECT_EQ(box.find("tail"), std::string::npos);
  EXPECT_EQ(box.find("\xE5\xBB\xBA"), std::string::npos) << "no character cut in two";
  set_shots_folder("");
}

} // namespace

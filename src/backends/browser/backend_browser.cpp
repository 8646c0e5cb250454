// The browser backend: the web page's canvas shows the composed screen, the page's key events
// are the keys (the same key numbers as the window's), Web Audio beeps; it paces key scripts
// and plays automatically as the window does (--pace, the a key). The game waits for a key as
// it does anywhere else: built with -sASYNCIFY, wait_key awaits the page's next key event and
// the game's code stays as it is. The page's side is web/page.js (Module.page).
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "backends/autoplay.h"
#include "platform/backend.h"

// clang-format off
EM_JS(void, page_open, (const char *title), { Module.page.open(UTF8ToString(title)); });
EM_JS(void, page_close, (), { Module.page.close(); });
EM_JS(void, page_shut, (), { Module.page.shut(); });
EM_JS(void, page_show, (const uint8_t *rgba, int bytes), { Module.page.show(HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(void, page_beep, (), { Module.page.beep(); });
EM_JS(void, page_keep, (const char *path), { Module.page.keep(UTF8ToString(path)); });
// The text screen's rows as UTF-8 lines, for the page's text of what the picture shows.
EM_JS(void, page_text, (const char *lines), { Module.page.text(UTF8ToString(lines)); });
// The next key event of the page, waiting at most ms milliseconds (-1: as long as it takes),
// for what the game waits (wait: 0 its next command, 1 any key, 2 a line's key; the page shows
// the controls that fit) while auto-play is on or off: its key and code names into the
// buffers; Shift is bit 0 of the result, Caps Lock bit 1, a held key's repeat bit 2; PAGE_GONE
// when the page goes away (the game is to end as on a close), PAGE_NO_KEY when the time ran out.
EM_ASYNC_JS(int, page_next_key, (int ms, int wait, int playing, char *key, int key_size, char *code, int code_size), {
  const e = await Module.page.nextKey(ms, ['command', 'any', 'line', 'results', 'review'][wait], playing !== 0);
  if (e === null) return -1;
  if (e === undefined) return -2;
  stringToUTF8(e.key, key, key_size);
  stringToUTF8(e.code, code, code_size);
  return (e.shift ? 1 : 0) | (e.caps ? 2 : 0) | (e.repeat ? 4 : 0);
});
// Auto-play's time between two bars as the player's slower and faster set it from the pace
// of base milliseconds.
EM_JS(int, page_auto_pace, (int base), { return Module.page.autoPace(base); });
// A moment for the page to draw and take its events, ms milliseconds or just a turn (0).
EM_ASYNC_JS(void, page_pause, (int ms), { await Module.page.pause(ms); });
// The text screen's glyphs apart from the program, from the page (Module.glyphsApart: fetched
// after the first screen, or now), into to: 1 when they came with the size asked.
EM_ASYNC_JS(int, page_glyphs_apart, (uint8_t *to, int bytes), {
  const got = await Module.glyphsApart();
  if (!got || got.length !== bytes) return 0;
  HEAPU8.set(got, to);
  return 1;
});
// Parts of the game's files as lines of "OFFSET SIZE PATH": whether they are in the files
// already (the page's sample comes in as it is read), and the wait while the page fetches those
// that are not and writes them in their place; 0 when some could not be had (the page says so).
EM_JS(int, page_has, (const char *parts), { return Module.page.hasParts(UTF8ToString(parts)) ? 1 : 0; });
EM_ASYNC_JS(int, page_fetch, (const char *parts), { return (await Module.page.fetchParts(UTF8ToString(parts))) ? 1 : 0; });
// Whether every byte of the file is in the game's file system.
EM_JS(int, page_whole, (const char *path), { return Module.page.wholeFile(UTF8ToString(path)) ? 1 : 0; });
// clang-format on

constexpr int PAGE_GONE = -1, PAGE_NO_KEY = -2;

// the page's glyphs for every backend of the game, --headless too
static const bool glyphs_from_page = [] {
  fetch_glyphs_apart_with([](uint8_t *to, uint32_t bytes) { return page_glyphs_apart(to, int(bytes)) != 0; });
  return true;
}();

// The page's key -> PC-98 key number; the character comes with the number (key_code_of_number),
// as in the window. A key is found by its name (a letter in lower case), else by its place on
// the keyboard (code), so a digit with Shift ("!") is still its digit, as the window has it.
// Keys of the number pad count only where a row names them: keypad Enter is RETURN, as in the
// window.
struct page_key_row {
  const char *key;  // KeyboardEvent.key
  const char *code; // KeyboardEvent.code
  key_number number;
};

// clang-format off
static const page_key_row PAGE_KEYS[] = {
    {"Escape", "Escape", KEYNUM_ESC},
    {"1", "Digit1", KEYNUM_1},
    {"2", "Digit2", KEYNUM_2},
    {"3", "Digit3", KEYNUM_3},
    {"4", "Digit4", KEYNUM_4},
    {"5", "Digit5", KEYNUM_5},
    {"6", "Digit6", KEYNUM_6},
    {"7", "Digit7", KEYNUM_7},
    {"8", "Digit8", KEYNUM_8},
    {"9", "Digit9", KEYNUM_9},
    {"0", "Digit0", KEYNUM_0},
    {"-", "Minus", KEYNUM_MINUS},
    {"Backspace", "Backspace", KEYNUM_BS},
    {"Tab", "Tab", KEYNUM_TAB},
    {"q", "KeyQ", KEYNUM_Q},
    {"w", "KeyW", KEYNUM_W},
    {"e", "KeyE", KEYNUM_E},
    {"r", "KeyR", KEYNUM_R},
    {"t", "KeyT", KEYNUM_T},
    {"y", "KeyY", KEYNUM_Y},
    {"u", "KeyU", KEYNUM_U},
    {"i", "KeyI", KEYNUM_I},
    {"o", "KeyO", KEYNUM_O},
    {"p", "KeyP", KEYNUM_P},
    {"Enter", "Enter", KEYNUM_RETURN},
    {"Enter", "NumpadEnter", KEYNUM_RETURN},
    {"a", "KeyA", KEYNUM_A},
    {"s", "KeyS", KEYNUM_S},
    {"d", "KeyD", KEYNUM_D},
    {"f", "KeyF", KEYNUM_F},
    {"g", "KeyG", KEYNUM_G},
    {"h", "KeyH", KEYNUM_H},
    {"j", "KeyJ", KEYNUM_J},
    {"k", "KeyK", KEYNUM_K},
    {"l", "KeyL", KEYNUM_L},
    {"z", "KeyZ", KEYNUM_Z},
    {"x", "KeyX", KEYNUM_X},
    {"c", "KeyC", KEYNUM_C},
    {"v", "KeyV", KEYNUM_V},
    {"b", "KeyB", KEYNUM_B},
    {"n", "KeyN", KEYNUM_N},
    {"m", "KeyM", KEYNUM_M},
    {",", "Comma", KEYNUM_COMMA},
    {".", "Period", KEYNUM_PERIOD},
    {"/", "Slash", KEYNUM_SLASH},
    {" ", "Space", KEYNUM_SPACE},
    {"F12", "F12", KEYNUM_HELP},
    {"End", "End", KEYNUM_HELP},
    {"ArrowLeft", "ArrowLeft", KEYNUM_LEFT},
    {"ArrowRight", "ArrowRight", KEYNUM_RIGHT},
    {"PageUp", "PageUp", KEYNUM_ROLL_DOWN},
    {"PageDown", "PageDown", KEYNUM_ROLL_UP},
    {"Home", "Home", KEYNUM_HOME},
    {"F1", "F1", KEYNUM_F1},
    {"F2", "F2", KEYNUM_F2},
    {"F3", "F3", KEYNUM_F3},
    {"F4", "F4", KEYNUM_F4},
    {"F5", "F5", KEYNUM_F5},
    {"F6", "F6", KEYNUM_F6},
    {"F7", "F7", KEYNUM_F7},
    {"F8", "F8", KEYNUM_F8},
    {"F9", "F9", KEYNUM_F9},
    {"F10", "F10", KEYNUM_F10},
};
// clang-format on

// The game's key code of a page key; 0 for a key the game does not have.
static uint16_t page_key_code(const char *key, const char *code, bool shift, bool caps) {
  char name[32];
  std::snprintf(name, sizeof name, "%s", key);
  if (name[0] != '\0' && name[1] == '\0') name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
  bool keypad = std::strncmp(code, "Numpad", 6) == 0;
  for (const page_key_row &k : PAGE_KEYS)
    if (keypad ? std::strcmp(k.code, code) == 0 : std::strcmp(k.key, name) == 0)
      return key_code_of_number(k.number, shift, caps);
  if (!keypad)
    for (const page_key_row &k : PAGE_KEYS)
      if (std::strcmp(k.code, code) == 0) return key_code_of_number(k.number, shift, caps);
  return 0;
}

struct page : backend {
  autoplay play;
  bool kept = false;     // up after closegraph: the screens after the game, one press each
  double last_pause = 0; // when a key script last let the page draw

  bool open(const char *title, std::string *) override {
    play.on = false;
    if (!kept) page_open(title); // else the screen is still up since closegraph
    kept = false;
    return true;
  }

  // The screen stays and shows the text screen from now on; keys pressed for the game do not
  // reach what follows. A page that is going away takes the screen with it.
  void close() override {
    std::fflush(stdout);
    page_close(); // forgets the keys not yet read
    play.on = false;
    kept = true;
    if (quit_request() != QUIT_NONE) shut();
  }

  void shut() override {
    std::fflush(stdout);
    play.on = false;
    kept = false;
    page_shut();
  }

  void present() override {
    static uint8_t screen[SCREEN_H][SCREEN_W];
    static uint32_t rgba[SCREEN_H * SCREEN_W]; // the canvas's bytes r, g, b, 255 (wasm is little-endian)
    static uint32_t colour[16];
    if (colour[15] == 0)
      for (int i = 0; i < 16; i++)
        colour[i] =
            uint32_t(PALETTE[i].r) | uint32_t(PALETTE[i].g) << 8 | uint32_t(PALETTE[i].b) << 16 | 0xFFu << 24;
    std::fflush(stdout);
    compose_screen(screen);
    if (play.on) add_autoplay_word(screen);
    const uint8_t *in = &screen[0][0];
    for (int i = 0; i < SCREEN_H * SCREEN_W; i++) rgba[i] = colour[in[i] & 15];
    page_show(reinterpret_cast<const uint8_t *>(rgba), int(sizeof rgba));
    std::string lines;
    for (int row = 1; row <= TEXT_ROWS; row++) lines += sjis_to_utf8(text_row(row)) + "\n";
    page_text(lines.c_str());
  }

  // A key script's key comes next: the picture, then the pace, so a replay can be watched.
  // Without a pace the page still gets a turn to draw every frame's time.
  void show() override {
    int ms = pace(SCRIPT_PACE_MS);
    double now = emscripten_get_now();
    if (ms == 0 && now - last_pause < 16) return;
    present();
    page_pause(ms);
    last_pause = emscripten_get_now();
  }

  // Auto-play answers the game's reads of its next command with RETURN, one every pace, until
  // a key comes; a notice or a line (not a command) stops it and waits for the player's key.
  uint16_t wait_key(key_wait wait) override {
    bool command = wait == key_wait::command;
    if (!command) play.on = false;
    present();
    for (;;) {
      play.step_ms = page_auto_pace(pace(AUTO_PACE_MS));
      double now = emscripten_get_now();
      if (play.due(now)) return KEY_RETURN;
      int ms = play.on ? int(play.next_step - now) + 1 : -1;
      char key[32], code[32];
      int got = page_next_key(ms, static_cast<int>(wait), play.on ? 1 : 0, key, int(sizeof key), code,
                              int(sizeof code));
      if (got == PAGE_GONE) {
        request_quit();
        return KEY_ESC;
      }
      if (got == PAGE_NO_KEY) continue;
      if ((got & 4) && kept) continue; // a held key does not run through the screens after the game
      uint16_t k = page_key_code(key, code, got & 1, got & 2);
      if (k == 0) {
        // a key the game has not stops auto-play and does nothing else; Shift and the like
        // come with the keys they change
        bool modifier = std::strcmp(key, "Shift") == 0 || std::strcmp(key, "CapsLock") == 0 ||
                        std::strcmp(key, "NumLock") == 0 || std::strcmp(key, "AltGraph") == 0;
        if (!modifier && play.on) {
          play.other_key();
          present(); // without the word of auto-play
        }
        continue;
      }
      if (play.key(k, command, emscripten_get_now())) return k;
      present(); // a or A: the word of auto-play comes or goes
    }
  }

  void sound_beep() override { page_beep(); }

  void keep(const char *path) override { page_keep(path); }

  bool need(const file_part *parts, size_t count) override {
    std::string lines;
    for (size_t i = 0; i < count; i++)
      lines +=
          std::to_string(parts[i].offset) + ' ' + std::to_string(parts[i].size) + ' ' + parts[i].path + '\n';
    return page_has(lines.c_str()) || page_fetch(lines.c_str());
  }

  bool at_hand(const char *path) override { return page_whole(path); }
};

// The browser build's backend, unless --headless.
backend *default_backend() {
  static page b;
  return &b;
}

// The real game in a real window: under Xvfb, keys sent with xdotool, the window captured and
// its pixels compared with the headless screenshot of the same game, the trade log checked.
// Every wait is for something the game or its window does (a key in the record, a picture in
// the window), with a generous limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "game/game.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "support/window_picture.h"

namespace {

const long CLOCK = 20240;
const char *const KEYS = "SPACE F1 F3 k SPACE";  // as key-script tokens
const char *const XKEYS = "space F1 F3 k space"; // the same keys for xdotool
const char *const LOG_CODES[] = {"5401", "5402", "5403", "5404", "5405", "5406"};

double seconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Asks again every tenth of a second until done() says yes; false after seconds.
bool wait_until(double seconds, const std::function<bool()> &done) {
  for (double end = seconds_now() + seconds;;) {
    if (done()) return true;
    if (seconds_now() > end) return false;
    usleep(100000);
  }
}

// The trade log of the game played in dir ("" when there is none).
std::string log_in(const std::string &dir) {
  for (const char *code : LOG_CODES)
    if (access((dir + "/" + code).c_str(), F_OK) == 0) return fixture::read_bytes(dir + "/" + code);
  return "";
}

void remove_logs(const std::string &dir) {
  for (const char *code : LOG_CODES) std::remove((dir + "/" + code).c_str());
}

// The log of the window's game played again headless from its record.
std::string replayed_log(const std::string &dir) {
  remove_logs(dir);
  EXPECT_EQ(fixture::run_game(dir, "--headless --keys=window.keys").exit_code, 0);
  return log_in(dir);
}

// A child process started with fork/exec; the test ends the ones it started, by their id.
struct child {
  pid_t pid = -1;
  ~child() { stop(); }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  bool running() const { return pid > 0 && kill(pid, 0) == 0; }
  // The exit code, or -1 when it has not ended within seconds.
  int wait_exit(double seconds) {
    int code = -1;
    wait_until(seconds, [&] {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) != pid) return false;
      pid = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    });
    return code;
  }
};

// Xvfb on a free display with a screen of the size given; its number comes back through -displayfd.
bool start_xvfb(child *x, std::string *display, const char *screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  x->pid = fork();
  if (x->pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1), dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           (char *)nullptr);
    _exit(127);
  }
  close(fds[1]);
  // Read the whole line: Xvfb writes the number and its newline apart, and a pipe closed
  // between the two kills it with SIGPIPE.
  std::string line;
  char c;
  while (line.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  if (line.empty()) return false;
  *display = ":" + std::to_string(atoi(line.c_str()));
  // the server answers a client before the game is its first
  return wait_until(60, [&] {
    return fixture::run_in("/", "env", "DISPLAY=" + *display + " xdotool getdisplaygeometry").exit_code == 0;
  });
}

std::string x_command(const std::string &display, const std::string &command) {
  return fixture::run_in("/", "env", "DISPLAY=" + display + " " + command).out;
}

// A window manager, for fullscreen (a bare X server has nobody to grant it).
void start_window_manager(child *wm, const std::string &display) {
  wm->pid = fork();
  if (wm->pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1), dup2(null, 2);
    setenv("DISPLAY", display.c_str(), 1);
    execlp("evilwm", "evilwm", "-fn", "fixed", (char *)nullptr); // the X server's own font
    _exit(127);
  }
}

// The environment words of a game in a window on display.
std::string window_env(const std::string &display) {
  // the X and SDL libraries keep memory to the end; the game's own leaks are found headless
  const char *asan_options = getenv("ASAN_OPTIONS");
  std::string asan = asan_options ? asan_options : "";
  return "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=" +
         fixture::shell_quote(asan + (asan.empty() ? "" : ":") + "detect_leaks=0");
}

// The game in its window, in dir, with stdout kept in dir/out.txt and its history in dir/data
// (so the results screen's line from the history is the same every time).
void start_game(child *g, const std::string &dir, const std::string &display, const std::string &args) {
  std::string line = "exec env " + window_env(display) +
                     " XDG_DATA_HOME=" + fixture::shell_quote(dir + "/data") + " " +
                     fixture::shell_quote(fixture::game_bin()) + " --clock=" + std::to_string(CLOCK) +
                     " --record=window.keys " + args + " < /dev/null > out.txt";
  g->pid = fork();
  if (g->pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", line.c_str(), (char *)nullptr);
    _exit(127);
  }
}

// A captured window as 0xRRGGBB pixels (binary PPM from ImageMagick).
struct capture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

bool read_ppm(const std::string &path, capture *c) {
  std::string b = fixture::read_bytes(path);
  std::istringstream in(b);
  std::string magic;
  int maxval = 0;
  if (!(in >> magic >> c->width >> c->height >> maxval) || magic != "P6" || maxval != 255) return false;
  in.get();
  size_t at = size_t(in.tellg());
  if (b.size() < at + size_t(c->width) * size_t(c->height) * 3) return false;
  c->rgb.resize(size_t(c->width) * size_t(c->height));
  for (size_t i = 0; i < c->rgb.size(); i++) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(b.data()) + at + 3 * i;
    c->rgb[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

// The screen of a headless game in its colours, for comparing with a window.
std::vector<uint32_t> screen_rgb(const screen_shot &shot) {
  std::vector<uint32_t> rgb(shot.pixels.size());
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = palette_rgb(shot.pixels[i]);
  return rgb;
}

screen_shot shot_of(const std::string &path) {
  screen_shot shot;
  EXPECT_TRUE(read_shot(path, &shot)) << path;
  return shot;
}

// The same game headless: the keys given, then its screen as a screenshot.
screen_shot headless_screen(const std::string &dir, const std::string &keys) {
  fixture::write_text(dir + "/ref.keys", keys + " SHOT=ref.png ESC");
  EXPECT_EQ(
      fixture::run_game(dir, "--headless --clock=" + std::to_string(CLOCK) + " --keys=ref.keys").exit_code,
      0);
  return shot_of(dir + "/ref.png");
}

// The screens after the game: only the text screen's white on black (the log), or the
// results screen's colours as well.
bool only_text(const capture &c) {
  bool lit = false;
  for (uint32_t p : c.rgb) {
    if (p != 0 && p != 0xFFFFFF) return false;
    lit = lit || p != 0;
  }
  return lit;
}
bool coloured(const capture &c) {
  for (uint32_t p : c.rgb)
    if (p != 0 && p != 0xFFFFFF) return true;
  return false;
}

// The keys the game has read so far, from its --record file (the clock left out).
std::vector<std::string> recorded(const std::string &dir) {
  std::istringstream in(fixture::read_bytes(dir + "/window.keys"));
  std::vector<std::string> keys;
  std::string t;
  while (in >> t)
    if (t.rfind("CLOCK=", 0) != 0) keys.push_back(t);
  return keys;
}

std::string joined(const std::vector<std::string> &keys) {
  std::string s;
  for (const std::string &k : keys) s += (s.empty() ? "" : " ") + k;
  return s;
}

// A game in its window on the sample data of dir: Xvfb (and a window manager if asked), the
// game, its window found and focused, and its first picture shown.
struct window_game {
  child x, wm, game; // the game ends before its window manager and its X server
  std::string dir, display, id;
  capture cap;
  ~window_game() {
    game.stop();
    wm.stop();
    x.stop();
  }
  void open(const std::string &in, const std::string &args = "", bool manager = false,
            const char *screen = "1400x1000x24") {
    dir = in;
    ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
    ASSERT_TRUE(start_xvfb(&x, &display, screen)) << "Xvfb did not start (scripts/install-deps installs it)";
    if (manager) {
      start_window_manager(&wm, display);
      ASSERT_TRUE(wait_until(
          30,
          [&] {
            return x_command(display, "xprop -root _NET_SUPPORTED").find("_NET_WM_STATE_FULLSCREEN") !=
                   std::string::npos;
          }))
          << "no window manager on " << display << " (scripts/install-deps installs evilwm)";
    }
    start_game(&game, dir, display, args);
    std::string found = x_command(display, "timeout 60 xdotool search --sync --onlyvisible --name TRAVEKON");
    id = found.substr(0, found.find('\n'));
    ASSERT_FALSE(id.empty()) << "no game window on " << display << " (Xvfb running: " << x.running()
                             << ", game running: " << game.running() << ")";
    x_command(display, "xdotool windowfocus --sync " + id);
    ASSERT_TRUE(wait_until(60, [&] { return x_command(display, "xdotool getwindowfocus").find(id) == 0; }))
        << "the window did not get the focus";
    // the game shows its screen when it waits for its first key
    ASSERT_TRUE(wait_until(60, [&] {
      if (!grab()) return false;
      for (uint32_t p : cap.rgb)
        if (p != 0) return true;
      return false;
    })) << "the window shows no picture";
  }
  bool grab() {
    std::string ppm = dir + "/window.ppm";
    x_command(display, "timeout 20 import -window " + id + " -depth 8 " + fixture::shell_quote(ppm));
    return read_ppm(ppm, &cap);
  }
  void keys(const std::string &xkeys) { x_command(display, "xdotool key --delay 100 " + xkeys); }
  // Waits until a capture of the window passes the test.
  bool waits_for(const std::function<bool(const capture &)> &test) {
    return wait_until(60, [&] { return grab() && test(cap); });
  }
  // ESC ends the game; the window shows the log until a key, then the results until the next;
  // with --no-results (results false) it closes with the game.
  void end_with_escape(bool results = true) {
    keys("Escape");
    if (results) {
      EXPECT_TRUE(waits_for(only_text)) << "the log on the text screen";
      keys("Return");
      EXPECT_TRUE(waits_for(coloured)) << "the results screen";
      keys("Return");
    }
    EXPECT_EQ(game.wait_exit(60), 0);
  }
  // Waits until the window is width x height and shows screen at place; "" or what differs.
  std::string shows(const screen_shot &shot, int width, int height, picture_place at) {
    std::vector<uint32_t> want = screen_rgb(shot);
    std::string wrong = "no capture";
    wait_until(60, [&] {
      if (!grab()) return false;
      if (cap.width != width || cap.height != height) {
        wrong = "the window is " + std::to_string(cap.width) + "x" + std::to_string(cap.height);
        return false;
      }
      wrong = picture_mismatch(cap.rgb.data(), cap.width, cap.height, want.data(), at);
      return wrong.empty();
    });
    return wrong;
  }
  // Waits until the record holds at least n keys and returns them.
  std::vector<std::string> wait_recorded(size_t n) {
    std::vector<std::string> keys;
    wait_until(60, [&] { return (keys = recorded(dir)).size() >= n; });
    return keys;
  }
};

TEST(Window, AGameInTheWindowShowsTheChartAndWritesTheLog) {
  // the same game headless first: its screenshot is what the window must show
  std::string ref = fixture::make_temp_dir("window-ref");
  ASSERT_EQ(fixture::run_dpac(ref, "sample .").exit_code, 0);
  screen_shot shot = headless_screen(ref, KEYS);
  ASSERT_EQ(shot.width, SCREEN_W);

  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(fixture::make_temp_dir("window")));
  const std::string &dir = w.dir;
  w.keys(XKEYS);
  EXPECT_EQ(joined(w.wait_recorded(5)), KEYS);
  // a 1400 x 1000 screen: the window opens at the largest whole scale that fits, 2
  EXPECT_EQ(w.shows(shot, 1280, 800, {0, 0, 1280, 800}), "");

  const capture &cap = w.cap;
  int scale = 2, text_cells = 0, lit = 0;
  auto window_pixel = [&](int px, int py) { return cap.at(px * scale + scale / 2, py * scale + scale / 2); };
  for (int y = 0; y < SCREEN_H; y++)
    for (int px = 0; px < SCREEN_W; px++) {
      uint8_t c = shot.at(px, y);
      if (y < 16 && c == 15) text_cells++;
      if (y >= 16 && c != 0) lit++;
    }
  EXPECT_GT(text_cells, 200) << "the status line's characters in row 1";
  EXPECT_GT(lit, 2000) << "frames, candles and volume bars";

  // the frames of the price and volume panes, light grey, seen in the window itself
  const uint32_t GREY = palette_rgb(7), WHITE = palette_rgb(15), BLACK = palette_rgb(0);
  for (int y : {20, 150, 280, 305, 340, 380}) {
    EXPECT_EQ(window_pixel(30, y), GREY) << "left edge, y " << y;
    EXPECT_EQ(window_pixel(639, y), GREY) << "right edge, y " << y;
  }
  for (int px : {30, 35, 639}) // volume bars may cover the bottom edge further right
    for (int y : {20, 280, 305, 380}) EXPECT_EQ(window_pixel(px, y), GREY) << px << "," << y;
  // candles: coloured pixels inside the price pane, other than the grids and averages
  int candle = 0;
  for (int y = 21; y < 280; y++)
    for (int px = 31; px < 639; px++) {
      uint32_t c = window_pixel(px, y);
      candle += c == palette_rgb(shot.at(px, y)) && c != BLACK && c != GREY && c != palette_rgb(10) &&
                c != palette_rgb(11);
    }
  EXPECT_GT(candle, 500) << "candle bodies in the price pane";
  // the status line: columns 1 to 4 of row 1 are blank, characters from column 5 on
  int blank = 0, text = 0;
  for (int y = 0; y < 16; y++) {
    for (int px = 0; px < 32; px++) blank += window_pixel(px, y) == BLACK;
    for (int px = 32; px < 32 + 8 * 50; px++) text += window_pixel(px, y) == WHITE;
  }
  EXPECT_EQ(blank, 32 * 16);
  EXPECT_GT(text, 200);

  // resized to 1000 x 900 the whole picture fills the width, its shape kept: 1000 x 625,
  // black bands above and below; taller than wide, wider than tall
  x_command(w.display, "xdotool windowsize " + w.id + " 1000 900");
  EXPECT_EQ(w.shows(shot, 1000, 900, {0, 137, 1000, 625}), "");
  x_command(w.display, "xdotool windowsize " + w.id + " 1300 700");
  EXPECT_EQ(w.shows(shot, 1300, 700, {90, 0, 1120, 700}), "");

  w.end_with_escape();

  // the window's game is the headless game: the same log, and its record replays it
  std::string expected = log_in(ref);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(log_in(dir), expected);
  EXPECT_NE(fixture::read_bytes(dir + "/window.keys").find("CLOCK=" + std::to_string(CLOCK)),
            std::string::npos);
  EXPECT_EQ(replayed_log(dir), expected);
}

// After ESC the window stays and shows the log on its text screen, a key shows the results
// screen, the next closes the window and ends the run: the pictures of the headless game's
// SHOT= tokens, its standard output byte for byte and its log.
TEST(Window, TheLogThenTheResultsShowInTheWindowAndTheNextKeyClosesIt) {
  std::string ref = fixture::make_temp_dir("window-end-ref");
  ASSERT_EQ(fixture::run_dpac(ref, "sample .").exit_code, 0);
  fixture::write_text(ref + "/end.keys",
                      std::string(KEYS) + " ESC SHOT=log.png RETURN SHOT=results.png RETURN");
  fixture::run_result headless =
      fixture::run_in(ref, "env",
                      "XDG_DATA_HOME=" + fixture::shell_quote(ref + "/data") + " " +
                          fixture::shell_quote(fixture::game_bin()) +
                          " --headless --clock=" + std::to_string(CLOCK) + " --keys=end.keys");
  ASSERT_EQ(headless.exit_code, 0);
  screen_shot log_screen = shot_of(ref + "/log.png"), results = shot_of(ref + "/results.png");

  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(fixture::make_temp_dir("window-end")));
  w.keys(std::string(XKEYS) + " Escape");
  EXPECT_EQ(w.shows(log_screen, 1280, 800, {0, 0, 1280, 800}), "") << "the log after ESC";
  EXPECT_EQ(joined(recorded(w.dir)), std::string(KEYS) + " ESC") << "the record ends with the game";
  EXPECT_TRUE(w.game.running());
  w.keys("Return");
  EXPECT_EQ(w.shows(results, 1280, 800, {0, 0, 1280, 800}), "") << "the results after a key";
  w.keys("Return");
  EXPECT_EQ(w.game.wait_exit(60), 0);
  EXPECT_EQ(fixture::read_bytes(w.dir + "/out.txt"), headless.out);
  ASSERT_FALSE(log_in(ref).empty());
  EXPECT_EQ(log_in(w.dir), log_in(ref));
}

// How many presses of the key (its X keysym name) an xev on the window has seen: the X server
// sends every one to the game's window as well, in the same order.
int presses_seen(const std::string &xev_out, const std::string &keysym) {
  int presses = 0;
  for (size_t at = xev_out.find("KeyPress event"); at != std::string::npos;
       at = xev_out.find("KeyPress event", at + 1)) {
    size_t end = xev_out.find("\n\n", at);
    if (xev_out.substr(at, end == std::string::npos ? std::string::npos : end - at)
            .find(", " + keysym + ")") != std::string::npos)
      presses++;
  }
  return presses;
}

// A held key repeats in the game (a held SPACE steps on), but not through the screens after
// it: each waits for a press of its own. The repeats of a held ESC on the log's screen are seen
// by an xev on the window; the RETURN pressed after them comes to the game after them, and it
// still finds the log's screen, which it leaves for the results.
TEST(Window, AHeldKeyDoesNotRunThroughTheScreensAfterTheGame) {
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(fixture::make_temp_dir("window-held")));
  child xev;
  xev.pid = fork();
  if (xev.pid == 0) {
    int out = open((w.dir + "/xev.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    setenv("DISPLAY", w.display.c_str(), 1);
    execlp("xev", "xev", "-id", w.id.c_str(), "-event", "keyboard", (char *)nullptr);
    _exit(127);
  }
  x_command(w.display, "xdotool keydown space");
  EXPECT_GE(w.wait_recorded(3).size(), 3u) << "the X server repeats a held key";
  x_command(w.display, "xdotool keyup space keydown Escape");
  EXPECT_TRUE(w.waits_for(only_text)) << "the log";
  // the press and two repeats: had the repeats been taken, the first would have shown the
  // results and the second closed the window
  EXPECT_TRUE(wait_until(60, [&] {
    return presses_seen(fixture::read_bytes(w.dir + "/xev.txt"), "Escape") >= 3;
  })) << "xev on the window saw no repeats of the held ESC (scripts/install-deps installs x11-utils)";
  x_command(w.display, "xdotool keyup Escape");
  w.keys("Return");
  EXPECT_TRUE(w.waits_for(coloured)) << "the results screen";
  EXPECT_TRUE(w.game.running());
  w.keys("Return");
  EXPECT_EQ(w.game.wait_exit(60), 0);
}

// The window closed on the log's screen (the window manager asks it to close) or a signal
// there: no screen waits any more, the run ends with exit code 0, the game in the history.
TEST(Window, AClosedWindowOrASignalAtTheLogEndsTheRun) {
  for (bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "the window closed");
    window_game w;
    ASSERT_NO_FATAL_FAILURE(w.open(fixture::make_temp_dir("window-gone"), "", !signal));
    w.keys("Escape");
    ASSERT_TRUE(w.waits_for(only_text)) << "the log";
    if (signal)
      kill(w.game.pid, SIGTERM);
    else
      w.keys("ctrl+alt+Escape"); // evilwm's key to close the window that has the focus
    EXPECT_EQ(w.game.wait_exit(60), 0);
    EXPECT_FALSE(log_in(w.dir).empty());
    std::istringstream history(fixture::read_bytes(w.dir + "/data/travekon/history.csv"));
    std::string header, line;
    std::getline(history, header), std::getline(history, line);
    history_entry e;
    ASSERT_TRUE(parse_history_line(line, &e)) << line;
    EXPECT_EQ(e.end, "esc");
  }
}

// A viewer given with # runs on the terminal as before: meanwhile the window shows the cleared
// screen, and afterwards it takes the key for the results and the one that closes it.
TEST(Window, AViewerRunsWhileTheWindowShowsTheClearedScreen) {
  std::string dir = fixture::make_temp_dir("window-viewer");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  // it shows the log by copying it, then runs until the test lets it go (a minute at most)
  fixture::write_text(dir + "/viewer",
                      "#!/bin/sh\n"
                      "cat \"$1\" > viewed.txt\n"
                      "i=0\n"
                      "until [ -e done ] || [ $i -ge 600 ]; do sleep 0.1; i=$((i + 1)); done\n");
  ASSERT_EQ(chmod((dir + "/viewer").c_str(), 0755), 0);
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir, "'#./viewer'"));
  w.keys("space Escape");
  EXPECT_TRUE(wait_until(60, [&] { return access((dir + "/viewed.txt").c_str(), F_OK) == 0; }));
  EXPECT_TRUE(w.waits_for([](const capture &c) {
    for (uint32_t p : c.rgb)
      if (p != 0) return false;
    return true;
  })) << "the cleared screen while the viewer runs";
  EXPECT_TRUE(w.game.running());
  fixture::write_text(dir + "/done", "");
  w.keys("Return");
  EXPECT_TRUE(w.waits_for(coloured)) << "the results screen";
  w.keys("Return");
  EXPECT_EQ(w.game.wait_exit(60), 0);
  ASSERT_FALSE(log_in(dir).empty());
  EXPECT_EQ(fixture::read_bytes(dir + "/viewed.txt"), log_in(dir));
}

// F11 and Alt+Enter turn fullscreen on and off; the picture fills the screen keeping its
// shape, and the game never sees either key.
TEST(Window, FullscreenComesAndGoesWithF11AndAltEnter) {
  std::string dir = fixture::make_temp_dir("window-full");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  screen_shot shot = headless_screen(dir, "");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir, "", true));
  EXPECT_EQ(w.shows(shot, 1280, 800, {0, 0, 1280, 800}), "");
  for (const char *key : {"F11", "alt+Return"}) {
    w.keys(key);
    EXPECT_EQ(w.shows(shot, 1400, 1000, {0, 62, 1400, 875}), "") << key << " on";
    w.keys(key);
    EXPECT_EQ(w.shows(shot, 1280, 800, {0, 0, 1280, 800}), "") << key << " off";
  }
  w.end_with_escape();
  EXPECT_EQ(joined(recorded(dir)), "ESC");
}

// A click on the picture is the next bar where the game waits for its next command, and the
// key that takes a message or the screens after the game away; around the picture, and at the
// limit prompt, it is nothing. The record holds the keys the clicks were.
TEST(Window, AClickOnThePictureIsTheNextBarOrTheKeyOfAMessage) {
  std::string dir = fixture::make_temp_dir("window-click");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  fixture::write_text(dir + "/ref.keys", "RETURN k SHOT=ref.png ESC");
  ASSERT_EQ(
      fixture::run_game(dir, "-P --headless --clock=" + std::to_string(CLOCK) + " --keys=ref.keys").exit_code,
      0);
  screen_shot prompt = shot_of(dir + "/ref.png");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir, "-P"));
  x_command(w.display, "xdotool windowsize " + w.id + " 1000 900"); // bands above and below
  auto click = [&](int x, int y) {
    x_command(w.display, "xdotool mousemove --window " + w.id + " " + std::to_string(x) + " " +
                             std::to_string(y) + " click 1");
  };
  click(500, 60);  // the band above the picture
  click(500, 450); // the picture
  w.keys("k");
  EXPECT_EQ(w.shows(prompt, 1000, 900, {0, 137, 1000, 625}), "") << "the limit prompt";
  click(500, 450);  // nothing at the prompt
  w.keys("Escape"); // the order taken back
  click(500, 450);
  EXPECT_EQ(joined(w.wait_recorded(4)), "RETURN k ESC RETURN");
  w.keys("Escape");
  EXPECT_TRUE(w.waits_for(only_text)) << "the log";
  click(500, 450);
  EXPECT_TRUE(w.waits_for(coloured)) << "the results after a click";
  click(500, 450);
  EXPECT_EQ(w.game.wait_exit(60), 0);
  EXPECT_EQ(joined(recorded(dir)), "RETURN k ESC RETURN ESC");
}

// h shows the keys over the chart, as a key script's KEYS shows them headless, and any key
// gives the chart back; the game sees neither key, and the record holds neither.
TEST(Window, HShowsTheKeysAndTheNextKeyGivesTheChartBack) {
  std::string ref = fixture::make_temp_dir("window-keys-ref");
  ASSERT_EQ(fixture::run_dpac(ref, "sample .").exit_code, 0);
  screen_shot chart = headless_screen(ref, "SPACE F1"), box = headless_screen(ref, "SPACE F1 KEYS");
  ASSERT_NE(chart.pixels, box.pixels);
  std::string dir = fixture::make_temp_dir("window-keys");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir));
  w.keys("space F1");
  EXPECT_EQ(joined(w.wait_recorded(2)), "SPACE F1");
  w.keys("h");
  EXPECT_EQ(w.shows(box, 1280, 800, {0, 0, 1280, 800}), "");
  w.keys("x");
  EXPECT_EQ(w.shows(chart, 1280, 800, {0, 0, 1280, 800}), "");
  w.keys("space");
  EXPECT_EQ(joined(w.wait_recorded(3)), "SPACE F1 SPACE");
  w.end_with_escape();
  EXPECT_EQ(joined(recorded(dir)), "SPACE F1 SPACE ESC");
}

// The auto-play key steps a bar every --pace milliseconds by itself, recorded as RETURN; any
// other key stops it and is taken as usual, an arrow too, which the game has no use for. With
// --assist a word at the right of the bottom row says that auto-play runs, and goes with it.
// The record replays the same game headless.
TEST(Window, AutoPlayStepsByItselfUntilAKeyStopsIt) {
  struct stop_case {
    const char *xkey, *token, *words;
  };
  for (const stop_case &c : {stop_case{"F1", "F1", ""}, stop_case{"Left", "LEFT", "--assist"}}) {
    SCOPED_TRACE(c.token);
    const bool assist = std::strlen(c.words) > 0;
    std::string dir = fixture::make_temp_dir("window-auto");
    window_game w;
    ASSERT_NO_FATAL_FAILURE(w.open(dir, std::string("--pace=100 ") + c.words));
    w.keys("a");
    std::vector<std::string> keys = w.wait_recorded(6);
    for (const std::string &k : keys) EXPECT_EQ(k, "RETURN") << joined(keys);
    // the word, white where the chart has nothing (row 25 right of the banner, at scale 2)
    auto word_shown = [](const capture &cap) {
      for (int y = 768; y < 800; y++)
        for (int x = 1120; x < 1280; x++)
          if (cap.at(x, y) == 0xFFFFFF) return true;
      return false;
    };
    if (assist) {
      EXPECT_TRUE(w.waits_for(word_shown)) << "no word while auto-play runs";
    }
    w.keys(c.xkey);
    ASSERT_TRUE(wait_until(60, [&] { return (keys = recorded(dir)).back() == c.token; })) << joined(keys);
    for (size_t i = 0; i + 1 < keys.size(); i++) EXPECT_EQ(keys[i], "RETURN") << joined(keys);
    // the window shows what the recorded keys show headless (never the word), and goes on
    // showing it: the chart has moved on by itself, and stopped at the key (a bar more would
    // show another picture)
    std::string ref = fixture::make_temp_dir("window-auto-ref");
    ASSERT_EQ(fixture::run_dpac(ref, "sample .").exit_code, 0);
    screen_shot moved = headless_screen(ref, joined(keys)), first = headless_screen(ref, "");
    EXPECT_NE(moved.pixels, first.pixels);
    EXPECT_EQ(w.shows(moved, 1280, 800, {0, 0, 1280, 800}), "");
    EXPECT_FALSE(word_shown(w.cap));

    // nothing stepped between the key and the ESC that ended the game, while the window was
    // captured and compared, many paces long
    w.end_with_escape();
    EXPECT_EQ(joined(recorded(dir)), joined(keys) + " ESC");
    std::string log = log_in(dir);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(replayed_log(dir), log);
  }
}

// The lines of a --key-times file: the milliseconds since the start and the key's token.
struct key_time {
  long ms;
  std::string token;
};
std::vector<key_time> key_times(const std::string &path) {
  std::istringstream in(fixture::read_bytes(path));
  std::vector<key_time> times;
  key_time t;
  while (in >> t.ms >> t.token) times.push_back(t);
  return times;
}

// A key script played in a window waits --pace milliseconds before each key (100 without it),
// as the program's own clock tells (--key-times): each key comes at least a pace after the one
// before, however slow the machine. Headless nothing waits: a pace of a minute before each key
// would keep it far beyond the limit of the wait.
TEST(Window, PaceStretchesAReplayInTheWindow) {
  std::string dir = fixture::make_temp_dir("window-pace");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  // ten keys, and two more reads after the game that the spent script answers with ESC (the
  // log's screen, the results screen): twelve paces
  fixture::write_text(dir + "/ten.keys", "SPACE*9 ESC");
  const std::string tokens = "SPACE SPACE SPACE SPACE SPACE SPACE SPACE SPACE SPACE ESC ESC ESC";
  child x;
  std::string display;
  ASSERT_TRUE(start_xvfb(&x, &display, "1400x1000x24"));
  struct row {
    const char *words;
    long pace_ms;
  };
  for (const row &r : {row{"--pace=400", 400}, row{"", 100}}) {
    SCOPED_TRACE(r.words);
    std::remove((dir + "/times.txt").c_str());
    fixture::run_result run = fixture::run_in(
        dir, "env",
        window_env(display) + " " + fixture::shell_quote(fixture::game_bin()) +
            " --clock=" + std::to_string(CLOCK) + " --keys=ten.keys --key-times=times.txt " + r.words);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    std::vector<key_time> times = key_times(dir + "/times.txt");
    std::string got;
    for (const key_time &t : times) got += (got.empty() ? "" : " ") + t.token;
    EXPECT_EQ(got, tokens);
    long before = 0; // the start of the run
    for (const key_time &t : times) {
      EXPECT_GE(t.ms - before, r.pace_ms) << "a key at " << t.ms << " ms, the one before at " << before;
      before = t.ms;
    }
  }

  // headless the largest --pace and --scale are taken, and the words change nothing it shows
  // (each from no log: TYPE shows the whole log)
  remove_logs(dir);
  fixture::run_result plain = fixture::run_game(dir, "--headless --clock=7 --keys=ten.keys");
  remove_logs(dir);
  fixture::run_result paced = fixture::run_in(
      dir, "timeout",
      "60 " + fixture::shell_quote(fixture::game_bin()) +
          " --headless --pace=60000 --scale=16 --clock=7 --keys=ten.keys --key-times=times.txt");
  EXPECT_EQ(paced.exit_code, 0) << "headless, --pace waits for nothing";
  EXPECT_EQ(paced.out, plain.out);
  EXPECT_EQ(key_times(dir + "/times.txt").size(), 12u);
}

// The window opens at the largest whole scale that fits the desktop (3 on 2000 x 1300), or at
// the one --scale asks for. With --no-results the window closes with the game.
TEST(Window, OpensAtTheLargestWholeScaleThatFitsOrAtScale) {
  std::string dir = fixture::make_temp_dir("window-scale");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  screen_shot shot = headless_screen(dir, "");
  struct row {
    const char *words;
    int width, height;
  };
  for (const row &r : {row{"--no-results", 1920, 1200}, row{"--no-results --scale=1", 640, 400},
                       row{"--no-results --scale=2", 1280, 800}}) {
    window_game w;
    ASSERT_NO_FATAL_FAILURE(w.open(dir, r.words, false, "2000x1300x24"));
    EXPECT_EQ(w.shows(shot, r.width, r.height, {0, 0, r.width, r.height}), "") << r.words;
    w.end_with_escape(false);
    remove_logs(dir);
  }
}

// Ctrl-C on the terminal makes every read ESC: the game ends through its normal end, with the
// open unit closed and the log complete.
TEST(Window, CtrlCEndsTheGameThroughItsNormalEnd) {
  std::string dir = fixture::make_temp_dir("window-int");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir));
  w.keys("k space");
  // the record is flushed key by key: once it holds both, the game waits for the next key
  EXPECT_EQ(joined(w.wait_recorded(2)), "k SPACE");
  kill(w.game.pid, SIGINT);
  EXPECT_EQ(w.game.wait_exit(60), 0);
  std::string log = log_in(dir);
  EXPECT_NE(log.find("\x8C\x9A"), std::string::npos) << "the unit bought (建)";
  EXPECT_NE(log.find("\x95\x5D"), std::string::npos) << "closed at the end (評)";
  EXPECT_NE(log.find("\n合計損益 = "), std::string::npos) << log;
}

// SDL is loaded when a window opens and only then: the game is not linked with it, a headless
// game has none of it in its memory, a game in a window has.
TEST(Window, SdlIsLoadedOnlyForAWindow) {
  fixture::run_result ldd = fixture::run_in("/", "ldd", fixture::shell_quote(fixture::game_bin()));
  EXPECT_EQ(ldd.exit_code, 0);
  EXPECT_NE(ldd.out.find("libc.so"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find("SDL"), std::string::npos) << ldd.out;

  // the viewer runs while the game waits for it: it copies the game's memory map
  std::string dir = fixture::make_temp_dir("window-nosdl");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  fixture::write_text(dir + "/maps",
                      "#!/bin/sh\n"
                      "p=$PPID\n"
                      "while [ \"$p\" -gt 1 ]; do\n"
                      "  if [ \"$(cat /proc/$p/comm)\" = travekon ]; then\n"
                      "    cat /proc/$p/maps > maps.txt; exit 0\n"
                      "  fi\n"
                      "  p=$(cut -d' ' -f4 /proc/$p/stat)\n"
                      "done\n");
  ASSERT_EQ(chmod((dir + "/maps").c_str(), 0755), 0);
  fixture::write_text(dir + "/esc.keys", "SPACE ESC");
  EXPECT_EQ(fixture::run_game(dir, "'#./maps' --headless --clock=5 --keys=esc.keys").exit_code, 0);
  std::string maps = fixture::read_bytes(dir + "/maps.txt");
  EXPECT_NE(maps.find("libc.so"), std::string::npos) << "no memory map of the game";
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos);

  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(fixture::make_temp_dir("window-sdl")));
  std::string sh_pid = std::to_string(w.game.pid); // sh execs the game: the same process
  EXPECT_NE(fixture::read_bytes("/proc/" + sh_pid + "/maps").find("libSDL2"), std::string::npos);
}

// Without a display the game says so and that --headless plays without one, at once, with
// exit code 1; so it does when SDL cannot be loaded or the display cannot be reached.
TEST(Window, WithoutADisplayOrSdlTheGameSaysSoAndEnds) {
  std::string dir = fixture::make_temp_dir("window-none");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  ASSERT_EQ(mkdir((dir + "/nosdl").c_str(), 0755), 0);
  fixture::write_text(dir + "/nosdl/libSDL2-2.0.so.0", "not a library\n"); // found first, and broken
  struct row {
    const char *env, *starts, *ends; // the last line of the output
    bool loads_sdl;                  // and with it libraries that keep memory to the end
  };
  const row rows[] = {
      {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "error : no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); --headless "
       "plays without one\n",
       "", false},
      {"DISPLAY=:99 LD_LIBRARY_PATH=nosdl", "error : can't load libSDL2-2.0.so.0 for the window (nosdl/",
       "); --headless plays without one\n", false},
      {"-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "error : can't open the window (",
       "); --headless plays without one\n", true},
  };
  for (const row &r : rows) {
    // a game that waited instead would meet the limit: exit code 124
    fixture::run_result res =
        fixture::run_in(dir, "timeout",
                        "60 env " + std::string(r.env) + " " + (r.loads_sdl ? window_env(":9999") : "") +
                            " " + fixture::shell_quote(fixture::game_bin()) + " --clock=5 2> err.txt");
    EXPECT_EQ(res.exit_code, 1) << r.env;
    std::string last = res.out.substr(res.out.rfind('\n', res.out.size() - 2) + 1);
    EXPECT_EQ(last.substr(0, strlen(r.starts)), r.starts) << r.env;
    EXPECT_TRUE(last.size() >= strlen(r.ends) &&
                last.compare(last.size() - strlen(r.ends), std::string::npos, r.ends) == 0)
        << last;
    EXPECT_EQ(fixture::read_bytes(dir + "/err.txt"), "") << r.env;
    EXPECT_EQ(log_in(dir), "") << "no game was played";
  }
}

} // namespace

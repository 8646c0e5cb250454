// The real game in a real window: under Xvfb, keys sent with xdotool, the window captured and
// its pixels compared with the headless screenshot of the same game, the trade log checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace {

const long CLOCK = 20240;
const char *const KEYS = "SPACE F1 F3 k SPACE";  // as key-script tokens
const char *const XKEYS = "space F1 F3 k space"; // the same keys for xdotool

std::string read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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
  // The exit code, or -1 when it has not ended within seconds.
  int wait_exit(double seconds) {
    for (int i = 0; i < int(seconds * 20); i++) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(50000);
    }
    return -1;
  }
};

// Xvfb on a free display; its number comes back through -displayfd.
bool start_xvfb(child *x, std::string *display) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  x->pid = fork();
  if (x->pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1), dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x900x24", "-nolisten", "tcp",
           "-noreset", (char *)nullptr);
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
  return true;
}

// The game in its window, in dir, with stdout kept in dir/out.txt.
void start_game(child *g, const std::string &dir, const std::string &display) {
  g->pid = fork();
  if (g->pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0), dup2(out, 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // the X and SDL libraries keep memory to the end; the game's own leaks are found headless
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    std::string clock = "--clock=" + std::to_string(CLOCK);
    const char *bin = getenv("TRAVEKON_BIN");
    // the game itself: --no-results ends the run with the game
    execl(bin, bin, clock.c_str(), "--record=window.keys", "--no-results", (char *)nullptr);
    _exit(127);
  }
}

std::string x_command(const std::string &display, const std::string &command) {
  return fixture::run_in("/", "env", "DISPLAY=" + display + " " + command).out;
}

// The game's window id, or "" when none shows within 20 s.
std::string game_window(const std::string &display) {
  std::string id = x_command(display, "timeout 20 xdotool search --sync --onlyvisible --name TRAVEKON");
  return id.substr(0, id.find('\n'));
}

// A game in its window on the sample data of dir: Xvfb, the game, its window found and focused.
struct window_game {
  child x, game; // the game ends before its X server
  std::string display, id;
  void open(const std::string &dir) {
    ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
    ASSERT_TRUE(start_xvfb(&x, &display)) << "Xvfb did not start (scripts/install-deps installs it)";
    start_game(&game, dir, display);
    id = game_window(display);
    ASSERT_FALSE(id.empty()) << "no game window on " << display << " (Xvfb running: " << (kill(x.pid, 0) == 0)
                             << ", game running: " << (kill(game.pid, 0) == 0) << ")";
    x_command(display, "xdotool windowfocus --sync " + id);
    usleep(300000);
  }
};

// A captured window as 0xRRGGBB pixels (binary PPM from ImageMagick).
struct capture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

bool read_ppm(const std::string &path, capture *c) {
  std::string b = read_bytes(path);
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

TEST(Window, AGameInTheWindowShowsTheChartAndWritesTheLog) {
  // the same game headless first: its screenshot is what the window must show
  std::string ref = fixture::make_temp_dir("window-ref");
  ASSERT_EQ(fixture::run_dpac(ref, "sample .").exit_code, 0);
  fixture::write_text(ref + "/ref.keys", std::string(KEYS) + " SHOT=ref.png ESC");
  ASSERT_EQ(
      fixture::run_game(ref, "--headless --clock=" + std::to_string(CLOCK) + " --keys=ref.keys").exit_code,
      0);
  screen_shot shot;
  ASSERT_TRUE(read_shot(ref + "/ref.png", &shot));

  std::string dir = fixture::make_temp_dir("window");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir));
  child &game = w.game;
  const std::string &display = w.display, &id = w.id;
  x_command(display, std::string("xdotool key --delay 250 ") + XKEYS);
  // the window shows the last key's picture once the game has read all five keys
  capture cap;
  int scale = 0, left = 0, top = 0, differ = -1, text_cells = 0, lit = 0;
  auto window_pixel = [&](int px, int py) {
    return cap.at(left + px * scale + scale / 2, top + py * scale + scale / 2);
  };
  for (int attempt = 0; attempt < 40 && differ != 0; attempt++) {
    usleep(250000);
    x_command(display, "import -window " + id + " -depth 8 " + fixture::shell_quote(dir + "/window.ppm"));
    ASSERT_TRUE(read_ppm(dir + "/window.ppm", &cap));
    // the picture at its integer scale, letter-boxed in the middle of the window
    scale = std::min(cap.width / SCREEN_W, cap.height / SCREEN_H);
    ASSERT_GE(scale, 1) << cap.width << "x" << cap.height;
    left = (cap.width - SCREEN_W * scale) / 2, top = (cap.height - SCREEN_H * scale) / 2;
    differ = 0, text_cells = 0, lit = 0;
    for (int y = 0; y < SCREEN_H; y++)
      for (int px = 0; px < SCREEN_W; px++) {
        uint8_t c = shot.at(px, y);
        differ += window_pixel(px, y) != palette_rgb(c);
        if (y < 16 && c == 15) text_cells++;
        if (y >= 16 && c != 0) lit++;
      }
  }
  EXPECT_EQ(differ, 0) << "window and headless screenshot differ in " << differ << " pixels";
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

  x_command(display, "xdotool key Escape");
  EXPECT_EQ(game.wait_exit(15), 0);
  game.stop();
  w.x.stop();

  // the window's game is the headless game: the same log, and its record replays it
  std::string log;
  for (const char *code : {"5401", "5402", "5403", "5404", "5405", "5406"})
    if (access((ref + "/" + code).c_str(), F_OK) == 0) log = code;
  ASSERT_FALSE(log.empty());
  std::string expected = read_bytes(ref + "/" + log);
  EXPECT_EQ(read_bytes(dir + "/" + log), expected);
  EXPECT_NE(read_bytes(dir + "/window.keys").find("CLOCK=" + std::to_string(CLOCK)), std::string::npos);
  ASSERT_EQ(std::rename((dir + "/" + log).c_str(), (dir + "/window.log").c_str()), 0);
  EXPECT_EQ(fixture::run_game(dir, "--headless --keys=window.keys").exit_code, 0);
  EXPECT_EQ(read_bytes(dir + "/" + log), expected);
}

// Ctrl-C on the terminal makes every read ESC: the game ends through its normal end, with the
// open unit closed and the log complete.
TEST(Window, CtrlCEndsTheGameThroughItsNormalEnd) {
  std::string dir = fixture::make_temp_dir("window-int");
  window_game w;
  ASSERT_NO_FATAL_FAILURE(w.open(dir));
  child &game = w.game;
  x_command(w.display, "xdotool key --delay 100 k space");
  // the record is flushed key by key: once it holds both, the game waits for the next key
  for (int i = 0; i < 100 && read_bytes(dir + "/window.keys").find("SPACE") == std::string::npos; i++)
    usleep(100000);
  ASSERT_NE(read_bytes(dir + "/window.keys").find("k\nSPACE"), std::string::npos);
  kill(game.pid, SIGINT);
  EXPECT_EQ(game.wait_exit(15), 0);
  std::string log;
  for (const char *code : {"5401", "5402", "5403", "5404", "5405", "5406"})
    if (access((dir + "/" + code).c_str(), F_OK) == 0) log = read_bytes(dir + "/" + code);
  EXPECT_NE(log.find("\x8C\x9A"), std::string::npos) << "the unit bought (建)";
  EXPECT_NE(log.find("\x95\x5D"), std::string::npos) << "closed at the end (評)";
  EXPECT_NE(log.find("\n合計損益 = "), std::string::npos) << log;
}

} // namespace

// SHOT= and TEXT=: the composed screen as a paletted PNG, the text plane as UTF-8 lines. Both
// come from the game's own planes, so both backends write the same bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "backend.h"
#include "png.h"

// A regular file of that name, made or emptied; never a symbolic link's target or a device.
static FILE *open_output(const char *path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE *f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) == 0) f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

bool write_screenshot(const char *path) {
  static uint8_t screen[SCREEN_H][SCREEN_W];
  compose_screen(screen);
  std::vector<uint8_t> png = png_paletted_4bit(&screen[0][0], SCREEN_W, SCREEN_H, PALETTE, 16);
  FILE *f = open_output(path);
  if (!f) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && written;
}

bool write_text_dump(const char *path) {
  FILE *f = open_output(path);
  if (!f) return false;
  for (int row = 1; row <= TEXT_ROWS; row++) {
    std::string line = sjis_to_utf8(text_row(row)) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}

// Opening SDL2 at the moment the first window opens.
#include "sdl_library.h"

#include <dlfcn.h>

// Looks up SDL's functions at run time and publishes them in one table. Its pointers are null
// until load_sdl succeeds, so that call comes first.
sdl_functions sdl;

bool load_sdl(std::string *err) {
  static void *library;
  if (library) return true;
  void *lib = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    // dlerror clears its message when read, so it is called once and kept.
    const char *why = dlerror();
    *err = std::string("can't load ") + SDL_LIBRARY + " for the window (" + (why ? why : "not found") +
           "); --headless plays without one";
    return false;
  }
  sdl_functions got;
// For CreateWindow this looks up "SDL_CreateWindow"; one missing name leaves sdl and library
// untouched, so a later call tries again.
#define TRAVEKON_SDL_LOOKUP(name)                                                             \
  got.name = reinterpret_cast<decltype(got.name)>(dlsym(lib, "SDL_" #name));                  \
  if (!got.name) {                                                                            \
    *err = std::string(SDL_LIBRARY) + " has no SDL_" #name ": SDL 2.0.12 or later is needed"; \
    dlclose(lib);                                                                             \
    return false;                                                                             \
  }
  TRAVEKON_SDL_FUNCTIONS(TRAVEKON_SDL_LOOKUP)
#undef TRAVEKON_SDL_LOOKUP
  sdl = got;
  // Never closed from here on: the table's pointers lead into it.
  library = lib;
  return true;
}

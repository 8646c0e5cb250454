// SDL2, opened only when a window opens: the game is not linked with it, so a headless run,
// the tests and the tools load none of SDL and the many libraries it brings. The window
// backend calls SDL through this table (sdl.CreateWindow(...) for SDL_CreateWindow(...)).
#pragma once

#include <SDL.h>

#include <string>

// Every SDL function the window uses; the table below has one pointer for each.
#define TRAVEKON_SDL_FUNCTIONS(F) \
  F(GetError)                     \
  F(SetHint)                      \
  F(InitSubSystem)                \
  F(GetDisplayUsableBounds)       \
  F(CreateWindow)                 \
  F(DestroyWindow)                \
  F(GetWindowFlags)               \
  F(GetWindowSize)                \
  F(SetWindowFullscreen)          \
  F(CreateRenderer)               \
  F(DestroyRenderer)              \
  F(GetRendererOutputSize)        \
  F(CreateTexture)                \
  F(DestroyTexture)               \
  F(SetTextureScaleMode)          \
  F(UpdateTexture)                \
  F(SetRenderDrawColor)           \
  F(RenderClear)                  \
  F(RenderCopy)                   \
  F(RenderPresent)                \
  F(PumpEvents)                   \
  F(PollEvent)                    \
  F(WaitEventTimeout)             \
  F(OpenAudioDevice)              \
  F(PauseAudioDevice)             \
  F(QueueAudio)

struct sdl_functions {
#define TRAVEKON_SDL_POINTER(name) decltype(&SDL_##name) name;
  TRAVEKON_SDL_FUNCTIONS(TRAVEKON_SDL_POINTER)
#undef TRAVEKON_SDL_POINTER
};

extern sdl_functions sdl; // filled by load_sdl (sdl_library.cpp)

// The library SDL2 is installed as on this system.
constexpr const char *SDL_LIBRARY = "libSDL2-2.0.so.0";

// Opens SDL and fills the table, once; false with the reason in err when it cannot.
bool load_sdl(std::string *err);

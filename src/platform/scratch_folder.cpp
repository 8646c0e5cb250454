// Where the words that write a file put it. In the page an address is the command line, and
// anyone may make one: such a file goes into a folder of its own there, which the page never
// keeps. On the desktop the command line is the player's own.
#include "platform/platform.h"

#ifdef __EMSCRIPTEN__
const char *scratch_folder() { return "/scratch/"; } // made by the page (web/page.js)
#else
const char *scratch_folder() { return ""; }
#endif

// Leaks inside system libraries that the app cannot free: fontconfig's
// process-wide cache and D-Bus connections that SDL's video init opens.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

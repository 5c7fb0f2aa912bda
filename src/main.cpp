/*
 * Picks the browser or the command-line runner at compile time.
 */
#ifdef __EMSCRIPTEN__
#include "app/browser.hpp"

int main(int argc, char** argv) { return oxyra::runBrowser(argc, argv); }
#else
#include "app/cli.hpp"

int main(int argc, char** argv) { return oxyra::runCli(argc, argv); }
#endif

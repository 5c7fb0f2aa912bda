#pragma once
namespace oxyra {

/// Oxyra in a web page (see platform/backend/web/browser_page.hpp). The page
/// passes the desktop's options (--pixels, --documents, --resources ...) and
/// one of its own: --content-base URL (the server that serves the page also
/// serves the course). The canvas has the screen's pixels; the page gives it
/// its size on the screen.
/// Returns at once with the app running in the page's display frames; 2 on
/// bad options, 1 when nothing can be drawn.
int runBrowser(int argc, char** argv);

}  // namespace oxyra

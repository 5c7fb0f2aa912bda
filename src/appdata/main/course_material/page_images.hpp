#pragma once
// How a page image of the course catalogue is named on the device and on the
// content server, shared by the page viewer and the bulk download.
//
//   catalogue path   images/course_material/<folder>/<language>/<file>.png
//   local name       course-material/<folder>/<language>/<file>.png     (iphone)
//                    course-material/<folder>/<language>/<file>@2x.png  (ipad)
//   server URL       the content base URL + the local name
//   variant          the next resolution up: ".png" -> "@2x.png" (iphone),
//                    "@2x.png" -> "@4x.png" (ipad), in both names
//
// An image is present when a whole PNG of its local name is in the documents
// folder, and its variant, when there is a file of that name, is one too (the
// drawing takes whichever the screen wants). A present image whose variant is
// missing (its download failed while the image's own arrived) can be shown at
// once and has the variant fetched on its own. A stored file that is no whole
// PNG (damaged, or an error page that an older version stored) is removed, and
// the image counts as missing. A missing image is fetched as two downloads,
// its own name first, then its variant; each is stored only when it brings a
// whole PNG.
#include <optional>
#include <string>
#include <vector>

#include "appdata/app_context.hpp"
#include "platform/scene/lifetime.hpp"

namespace oxyra::appdata::course_material {

/// "ipad" on the iPad, "iphone" on both phone classes: the catalogues have no other folder.
std::string imageFolder(const std::string& deviceClass);

/// The local name of a catalogue path in an image folder. Nothing when the
/// path is not of the catalogue's form (outside "images/course_material/",
/// not a ".png", with empty, "." or ".." parts, or with a "%", which the
/// server URL would decode: "%2e%2e" is ".." once it is on the network), so
/// that a damaged catalogue can never make the app read or write outside its
/// course folder.
std::optional<std::string> localImageName(const std::string& img, const std::string& folder);

/// localImageName() that logs a path it refuses ("Not a course image: IMG").
std::optional<std::string> pageImageName(const AppContext& ctx, const std::string& img,
                                         const std::string& folder);

/// The server URL of a local name.
std::string serverUrl(const std::string& baseUrl, const std::string& localName);

/// The variant of a local name (the same change makes its server URL).
std::string variantName(const std::string& localName, const std::string& folder);

/// Whether the image is in the documents folder under its local name (see
/// above). Removes the files of the image that are no whole PNG ("Removing
/// damaged file: NAME" each), which then counts as missing.
bool isPresent(const AppContext& ctx, const std::string& localName, const std::string& folder);

/// Whether the variant of a present image is missing (no file of its name).
bool variantMissing(const AppContext& ctx, const std::string& localName, const std::string& folder);

/// One download: the server URL into the local name, and its handle once started.
struct DownloadJob {
    std::string cdnImg;
    std::string localImg;
    Handle requestId = {};
};

/// The documents folder as an absolute path, as downloads want it.
std::filesystem::path documentsPath(const AppContext& ctx);

/// Starts every job, in order, into the documents folder ("Download: URL to
/// NAME" each), keeping its handle in the job; all of them run at once. A job
/// that brings anything but a whole PNG fails and stores nothing.
void startDownloads(AppContext& ctx, Lifetime& owner, std::vector<DownloadJob>& jobs,
                    const net::DownloadCallback& onEnd);

/// Cancels the jobs whose download still runs ("Cancel download" each); a job
/// that has ended has nothing left to cancel, and what it stored stays.
void cancelDownloads(const AppContext& ctx, std::vector<DownloadJob>& jobs);

/// The two downloads of a missing image (its own, then its variant), after
/// creating the folders of its local name in the documents folder.
std::vector<DownloadJob> fetchSet(const AppContext& ctx, const std::string& localName,
                                  const std::string& folder);

/// The one download of a present image's missing variant.
DownloadJob variantJob(const AppContext& ctx, const std::string& localName, const std::string& folder);

}  // namespace oxyra::appdata::course_material

#include "appdata/main/course_material/page_images.hpp"

#include <string_view>
#include <system_error>

#include "appdata/common/helper.hpp"
#include "platform/system/png_header.hpp"

namespace oxyra::appdata::course_material {

namespace {
constexpr std::string_view kCataloguePrefix = "images/course_material/";
constexpr std::string_view kLocalPrefix = "course-material/";
constexpr std::string_view kPng = ".png";

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

/// Every part between slashes is a plain name: nothing empty, "." or "..",
/// no backslash or NUL (a name that is one folder on every system).
bool isPlainRelativePath(std::string_view path) {
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    // The transfer library decodes %XX in a URL: "%2e%2e" would reach the
    // server as "..", and no course file has a "%" in its name.
    if (path.find('%') != std::string_view::npos) return false;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        const std::string_view part = path.substr(i, j - i);
        if (part.empty() || part == "." || part == "..") return false;
        i = j + 1;
    }
    return true;
}

/// Whether a file of the image does not stand in the way of drawing it: there
/// is none, or it is a whole PNG. A stored file that is no whole PNG is
/// removed, so that it is fetched again; anything else under the name (a
/// folder) is left alone.
bool keepOrRemove(const AppContext& ctx, const std::string& name) {
    const std::filesystem::path file = ctx.rt.paths.resolve(name, BaseDir::Documents);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_regular_file(status)) return false;
    if (png::fileLooksWhole(file)) return true;
    ctx.log("Removing damaged file: " + name);
    std::filesystem::remove(file, ec);
    return false;
}

/// `name` with its ending `from` replaced by `to` (the caller checked the ending).
std::string replaceEnding(const std::string& name, std::string_view from, std::string_view to) {
    return name.substr(0, name.size() - from.size()) + std::string(to);
}
}  // namespace

std::string imageFolder(const std::string& deviceClass) { return deviceClass == "ipad" ? "ipad" : "iphone"; }

std::optional<std::string> localImageName(const std::string& img, const std::string& folder) {
    if (img.compare(0, kCataloguePrefix.size(), kCataloguePrefix) != 0) return std::nullopt;
    const std::string_view rest = std::string_view(img).substr(kCataloguePrefix.size());
    if (!endsWith(rest, kPng) || rest.size() == kPng.size() || !isPlainRelativePath(rest))
        return std::nullopt;
    std::string name = std::string(kLocalPrefix) + std::string(rest);
    // The iPad's own file is the double-resolution one; it has no plain file.
    if (folder == "ipad") name = replaceEnding(name, kPng, "@2x.png");
    return name;
}

std::optional<std::string> pageImageName(const AppContext& ctx, const std::string& img,
                                         const std::string& folder) {
    auto name = localImageName(img, folder);
    if (!name) ctx.log("Not a course image: " + img);
    return name;
}

std::string serverUrl(const std::string& baseUrl, const std::string& localName) {
    return baseUrl + localName;
}

std::string variantName(const std::string& localName, const std::string& folder) {
    if (folder == "ipad") {
        if (endsWith(localName, "@2x.png")) return replaceEnding(localName, "@2x.png", "@4x.png");
    } else if (endsWith(localName, kPng)) {
        return replaceEnding(localName, kPng, "@2x.png");
    }
    return localName;
}

bool isPresent(const AppContext& ctx, const std::string& localName, const std::string& folder) {
    // Both are judged (and a damaged one removed) even when the first fails:
    // the fetch replaces both.
    const bool own = keepOrRemove(ctx, localName) && helper::fileExists(ctx, localName, BaseDir::Documents);
    const bool variant = keepOrRemove(ctx, variantName(localName, folder));
    return own && variant;
}

bool variantMissing(const AppContext& ctx, const std::string& localName, const std::string& folder) {
    const std::string variant = variantName(localName, folder);
    return variant != localName && !helper::fileExists(ctx, variant, BaseDir::Documents);
}

std::filesystem::path documentsPath(const AppContext& ctx) {
    // The downloader wants an absolute destination; a documents folder given on
    // the command line may be relative.
    std::error_code ec;  // without a working folder the downloads fail, each with its alert
    return std::filesystem::absolute(ctx.rt.paths.documents, ec);
}

void startDownloads(AppContext& ctx, Lifetime& owner, std::vector<DownloadJob>& jobs,
                    const net::DownloadCallback& onEnd) {
    const std::filesystem::path documents = documentsPath(ctx);
    for (auto& job : jobs) {
        ctx.log("Download: " + job.cdnImg + " to " + job.localImg);
        job.requestId = owner.download(job.cdnImg, documents / job.localImg, onEnd, net::Body::Png);
    }
}

void cancelDownloads(const AppContext& ctx, std::vector<DownloadJob>& jobs) {
    for (auto& job : jobs) {
        if (!job.requestId.active()) continue;
        ctx.log("Cancel download");
        job.requestId.cancel();
    }
}

std::vector<DownloadJob> fetchSet(const AppContext& ctx, const std::string& localName,
                                  const std::string& folder) {
    helper::createSubFoldersFromFilename(ctx, localName);
    const std::string variant = variantName(localName, folder);
    const std::string& base = ctx.app.cdn.baseUrl;
    return {DownloadJob{serverUrl(base, localName), localName, {}},
            DownloadJob{serverUrl(base, variant), variant, {}}};
}

DownloadJob variantJob(const AppContext& ctx, const std::string& localName, const std::string& folder) {
    const std::string variant = variantName(localName, folder);
    return DownloadJob{serverUrl(ctx.app.cdn.baseUrl, variant), variant, {}};
}

}  // namespace oxyra::appdata::course_material

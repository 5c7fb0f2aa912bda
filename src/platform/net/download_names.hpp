#pragma once
// What the two downloaders (libcurl's in downloader.cpp, the browser's in
// downloader_web.cpp) share: the naming of partial files and URL schemes.
#include <string>
#include <string_view>

namespace oxyra::net::naming {

/// What a partial download's temporary name holds after the destination:
/// "<destination>.part-<pid>-<8 hexadecimal digits>-<counter>".
inline constexpr std::string_view kPartMark = ".part-";

/// The URL's scheme in lower case ("" when it has none).
std::string schemeOf(const std::string& url);

}  // namespace oxyra::net::naming

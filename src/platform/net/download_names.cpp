/*
 * Gives the lower-case scheme of a URL, and reads the writer's pid back out of a partial file's
 * name, or 0 when the name lacks the shape temporaryPathFor gives it.
 */
#include "platform/net/download_names.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/net/downloader.hpp"

namespace oxyra::net {
namespace {
bool isDigits(std::string_view s, std::size_t maxLength) {
    return !s.empty() && s.size() <= maxLength &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::string naming::schemeOf(const std::string& url) {
    const auto sep = url.find("://");
    std::string scheme = sep == std::string::npos ? std::string() : url.substr(0, sep);
    // Taken as unsigned char because tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

long long partialDownloadOwner(std::string_view fileName) {
    // The last mark counts, as the destination's own name may contain one.
    const std::size_t at = fileName.rfind(naming::kPartMark);
    if (at == std::string_view::npos || at == 0) return 0;
    // pid, eight hexadecimal digits, counter: exactly as the downloader writes them.
    const std::string_view rest = fileName.substr(at + naming::kPartMark.size());
    const std::size_t a = rest.find('-');
    if (a == std::string_view::npos) return 0;
    const std::size_t b = rest.find('-', a + 1);
    // For "12-0123abcd-7", a is 2 and b must be 11; a missing second dash gives npos and fails
    // here too.
    if (b != a + 9) return 0;
    const std::string_view pid = rest.substr(0, a), tag = rest.substr(a + 1, 8), n = rest.substr(b + 1);
    if (!isDigits(pid, 10) || !isDigits(n, 20)) return 0;
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return 0;
    long long owner = 0;
    // Ten digits at most always fit, so this cannot overflow.
    std::from_chars(pid.data(), pid.data() + pid.size(), owner);
    return owner;
}

}  // namespace oxyra::net

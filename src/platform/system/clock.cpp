/*
 * Combines a frame time set from outside with the system clocks. A pinned or virtual clock moves
 * its wall time only with the frame time, and today's date follows because it is derived from
 * those seconds. The parsing and formatting helpers are static and work in the process's local
 * time zone.
 */
#include "platform/system/clock.hpp"

#include <cstdio>

namespace oxyra {

Clock::Clock(std::optional<std::int64_t> pinnedStart, bool virtualTime)
    : pinnedStart_(pinnedStart),
      virtual_(virtualTime),
      realStart_(static_cast<std::int64_t>(std::time(nullptr))) {}

std::int64_t Clock::seconds() const {
    // Pinned at 100, a frame time of 2500 ms gives 102; a virtual clock without a pin counts from
    // realStart_.
    if (pinnedStart_ || virtual_)
        return pinnedStart_.value_or(realStart_) + static_cast<std::int64_t>(nowMs_ / 1000.0);
    return static_cast<std::int64_t>(std::time(nullptr));
}

double Clock::processorSeconds() const {
    if (virtual_) return nowMs_ / 1000.0;
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

LocalDate Clock::today() const {
    const std::time_t t = static_cast<std::time_t>(seconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

std::optional<std::int64_t> Clock::parseLocal(const char* text) {
    std::tm tm{};
    int y, mo, d, h, mi, s;
    char tail;
    // The final %c catches trailing text, which would make the count 7 instead of 6.
    if (!text || std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
    tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime moves a day that does not exist (30 February) into the next month.
    if (tm.tm_mday != d || tm.tm_mon != mo - 1 || tm.tm_year != y - 1900) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::string Clock::formatLocal(std::int64_t seconds, const char* format) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // A result that does not fit buf gives 0, hence an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace oxyra

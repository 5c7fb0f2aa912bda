#pragma once
// The one clock of the app. The frame loop sets the frame time; wall-clock
// seconds, processor time and today's date come from the same object, so a
// test or the headless mode can pin them.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace oxyra {

struct LocalDate {
    int day = 1, month = 1, year = 1970;
};

class Clock {
public:
    /// `pinnedStart`: wall-clock seconds at frame time 0 (null = real time).
    /// `virtualTime`: processor time follows the frame time instead of the CPU.
    explicit Clock(std::optional<std::int64_t> pinnedStart = std::nullopt, bool virtualTime = false);

    /// Milliseconds since start-up, as of the current frame.
    [[nodiscard]] double now() const { return nowMs_; }
    void setNow(double ms) { nowMs_ = ms; }

    /// Wall-clock time in whole seconds since the epoch.
    [[nodiscard]] std::int64_t seconds() const;
    /// Processor time in seconds (fractional).
    [[nodiscard]] double processorSeconds() const;
    /// The local calendar date of seconds().
    [[nodiscard]] LocalDate today() const;

    /// Parses "2024-03-05T10:00:00" as local time; null when malformed.
    static std::optional<std::int64_t> parseLocal(const char* text);
    /// `seconds` as local time in a strftime `format` ("%d/%m/%Y").
    static std::string formatLocal(std::int64_t seconds, const char* format);

private:
    double nowMs_ = 0;
    std::optional<std::int64_t> pinnedStart_;
    bool virtual_;
    std::int64_t realStart_;
};

}  // namespace oxyra

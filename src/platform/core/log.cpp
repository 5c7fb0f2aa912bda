/*
 * Keeps the one log sink and passes lines to it while it is set.
 */
#include "platform/core/log.hpp"

namespace oxyra {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }

void logLine(std::string_view line) {
    if (sink()) sink()(line);
}

}  // namespace oxyra

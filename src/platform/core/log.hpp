#pragma once
// One place where the platform reports what a developer should know (a missing
// picture, a bad font). The app installs a sink; without one, lines are dropped.
#include <functional>
#include <string>
#include <string_view>

namespace oxyra {

using LogSink = std::function<void(std::string_view)>;

/// Installs the sink that receives every platform log line (replaces the old one).
void setLogSink(LogSink sink);
/// Sends one line to the sink, if any.
void logLine(std::string_view line);

}  // namespace oxyra

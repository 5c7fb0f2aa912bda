#pragma once
// The debug-log module: console lines printed only while the debug switch is on.
#include <functional>
#include <string>
#include <string_view>

namespace oxyra::appdata {

class Debug {
public:
    /// `debugging` is the app's debug switch (globals.DEBUGGING); `out` prints one line.
    Debug(const bool& debugging, std::function<void(std::string_view)> out)
        : debugging_(debugging), out_(std::move(out)) {}

    [[nodiscard]] bool isDebugging() const { return debugging_; }
    void log(std::string_view message) const {
        if (debugging_ && out_) out_(message);
    }

private:
    const bool& debugging_;
    std::function<void(std::string_view)> out_;
};

}  // namespace oxyra::appdata

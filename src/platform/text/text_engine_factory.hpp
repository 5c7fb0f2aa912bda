#pragma once
#include <memory>

#include "platform/display/text_engine.hpp"
#include "platform/system/paths.hpp"

namespace oxyra {

/// The font engine for texts drawn at `pixelsPerUnit`, with fonts found
/// through fontconfig or under resources/fonts.
std::shared_ptr<TextEngine> makeTextEngine(const Paths& paths, float pixelsPerUnit);

}  // namespace oxyra

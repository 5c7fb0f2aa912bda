#pragma once
// Where the app finds its shipped files. An installed app (cmake --install)
// keeps them beside its program, in <prefix>/share/oxyra: the resource tree
// and the offline course tree. A program run from its build folder reads the
// build's own trees, whose places the build compiles in.
#include <filesystem>

namespace oxyra {

/// The resource tree: <prefix>/share/oxyra/resources when the program runs
/// from <prefix>/bin and that tree is there, else the build's.
std::filesystem::path defaultResourceDir();

/// The offline course tree (below it apps/oxyra/...): the installed one, else
/// the build's; empty when there is none.
std::filesystem::path defaultCourseTree();

}  // namespace oxyra

#pragma once
// What the user is told when a course picture could not be fetched: a short
// reason in their language, chosen by the kind of failure. The downloader's
// own text (the transfer library's English, addresses, paths) goes to the
// debug log only.
#include <string>

#include "platform/net/downloader.hpp"

namespace oxyra::appdata::course_material {

/// The translation key of the reason for a failure of this kind.
std::string failureMessageKey(net::DownloadFailure failure);

}  // namespace oxyra::appdata::course_material

#pragma once
// Whether bytes are a whole PNG as far as its two ends tell, without decoding
// it: the downloader checks a course picture with this before storing it, and
// the course pages check a stored one before counting it as there.
//
// A whole PNG begins with the signature and a sane header chunk (IHDR first,
// 13 bytes long, its CRC right, a size of 1 to kMaxSide pixels a side, a bit
// depth that its colour type allows) and ends with the closing IEND chunk. A
// login page, an empty body, a gzip stream or a body cut short anywhere fails
// one of these; damage in between is for the decoder to find.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace oxyra::png {

/// Pictures wider or taller than this are refused: no screen needs them.
inline constexpr unsigned kMaxSide = 16384;

/// The first bytes that tell: the signature and the whole IHDR chunk.
inline constexpr std::size_t kHeadSize = 33;
/// The last bytes that tell: the IEND chunk, which has no data.
inline constexpr std::size_t kEndSize = 12;

/// Whether a body of `size` bytes whose first bytes are `head` (at least
/// kHeadSize of them) and last bytes `end` (at least kEndSize) is a whole PNG.
bool looksWhole(std::string_view head, std::string_view end, std::uint64_t size);
/// The same for a body in memory.
bool looksWhole(std::string_view body);
/// The same for a file: its first and last bytes only are read. False for a
/// missing or unreadable file, a folder or anything but a regular file.
bool fileLooksWhole(const std::filesystem::path& file);

}  // namespace oxyra::png

#include "platform/system/png_header.hpp"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <fstream>

namespace oxyra::png {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length 0, "IEND", and the CRC of "IEND".
constexpr unsigned char kEnd[kEndSize] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

/// The PNG (zlib) CRC-32, bit by bit: it only ever covers the 17 bytes of a
/// header chunk here, and the platform links no zlib.
std::uint32_t crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

/// The bit depths each colour type allows (bit n set: depth n is allowed).
bool depthFits(unsigned colour, unsigned depth) {
    constexpr unsigned k1 = 1u << 1, k2 = 1u << 2, k4 = 1u << 4, k8 = 1u << 8, k16 = 1u << 16;
    std::uint32_t allowed = 0;
    switch (colour) {
        case 0:
            allowed = k1 | k2 | k4 | k8 | k16;
            break;  // grey
        case 3:
            allowed = k1 | k2 | k4 | k8;
            break;  // palette
        case 2:     // RGB
        case 4:     // grey and alpha
        case 6:
            allowed = k8 | k16;
            break;  // RGBA
        default:
            return false;
    }
    return depth <= 16 && (allowed & (1u << depth)) != 0;
}

bool headFits(const unsigned char* h) {
    if (std::memcmp(h, kSignature, sizeof kSignature) != 0) return false;
    const unsigned char* chunk = h + 8;
    if (be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
    if (crc32(chunk + 4, 17) != be32(chunk + 21)) return false;
    const unsigned char* d = chunk + 8;
    const std::uint32_t width = be32(d), height = be32(d + 4);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    const unsigned depth = d[8], colour = d[9], compression = d[10], filter = d[11], interlace = d[12];
    return depthFits(colour, depth) && compression == 0 && filter == 0 && interlace <= 1;
}

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

bool looksWhole(std::string_view head, std::string_view end, std::uint64_t size) {
    // The header and the closing chunk never overlap in a PNG; a smaller body is none.
    if (size < kHeadSize + kEndSize || head.size() < kHeadSize || end.size() < kEndSize) return false;
    return headFits(bytes(head)) &&
           std::memcmp(bytes(end.substr(end.size() - kEndSize)), kEnd, kEndSize) == 0;
}

bool looksWhole(std::string_view body) {
    if (body.size() < kHeadSize + kEndSize) return false;
    return looksWhole(body.substr(0, kHeadSize), body.substr(body.size() - kEndSize), body.size());
}

bool fileLooksWhole(const std::filesystem::path& file) {
    // stat() first: a FIFO or a device would block or never end.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < kHeadSize + kEndSize) return false;
    std::ifstream in(file, std::ios::binary);
    std::array<char, kHeadSize> head{};
    std::array<char, kEndSize> end{};
    if (!in.read(head.data(), head.size())) return false;
    if (!in.seekg(static_cast<std::streamoff>(size - kEndSize)) || !in.read(end.data(), end.size()))
        return false;
    return looksWhole({head.data(), head.size()}, {end.data(), end.size()}, size);
}

}  // namespace oxyra::png

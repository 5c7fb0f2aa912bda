/*
 * Reads pictures into straight-alpha ARGB8888 surfaces and writes surfaces out as PNG. Loading
 * takes the whole file into memory and checks the signature: PNG bytes go to the in-memory
 * decoder, anything else to SDL_image. That decoder tries the libdeflate path first where it is
 * built in and allowed, then libpng, whose error text becomes the caller's message. Both libpng
 * directions share one error scheme: the handler stores the text in a Failure and jumps back to
 * the setjmp of the running function, which frees what it holds and reports failure.
 */
#include "platform/backend/draw/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "platform/system/files.hpp"
#include "platform/system/lazy_library.hpp"

#ifdef OXYRA_FAST_PNG
#include "platform/backend/draw/png_fast.hpp"
#endif

namespace oxyra::png {
namespace {

/// libpng reports errors by longjmp; the message waits here. Only plain data
/// lives between setjmp and longjmp, so nothing is left undestroyed.
struct Failure {
    // Still empty after a failure means libpng gave no text, and the public decode then supplies
    // its own.
    char message[200] = "";
};

// libpng requires that an error handler never returns, so this leaves by longjmp. The text is
// copied first, cut to fit the 200 bytes.
void onError(png_structp p, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(p));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(p, 1);
}
// Having a handler that does nothing keeps libpng from printing its warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

struct File {
    std::FILE* f;
    explicit File(const std::filesystem::path& p, const char* mode) : f(std::fopen(p.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
    // A copy would close the same FILE a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

/// Pictures are read whole; none the app shows comes near this (a downloaded
/// course image is capped at 32 MB).
constexpr std::size_t kMaxFileBytes = 64u << 20;

/// The file's bytes, read by libpng as if from the file.
struct Bytes {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};

void readBytes(png_structp p, png_bytep out, png_size_t n) {
    auto* b = static_cast<Bytes*>(png_get_io_ptr(p));
    // pos never passes size, so the subtraction cannot wrap as pos + n could. With size 100 and
    // pos 90, a request for 20 exceeds the 10 left, and png_error jumps away before the copy.
    if (n > b->size - b->pos) png_error(p, "file cut short");
    std::memcpy(out, b->data + b->pos, n);
    b->pos += n;
}

/// Decodes into a new ARGB8888 surface; null with `failure` set.
SDL_Surface* decode(Bytes& in, Failure& failure) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_read_struct(&p, nullptr, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return nullptr;
    }
    // Assigned after setjmp and read after a longjmp: without volatile its value there would be
    // indeterminate, and the surface could leak or a stray pointer be freed.
    SDL_Surface* volatile out = nullptr;
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        if (out) SDL_FreeSurface(out);
        return nullptr;
    }
    png_set_read_fn(p, &in, readBytes);
    png_read_info(p, info);
    const int depth = png_get_bit_depth(p, info), colour = png_get_color_type(p, info);
    if (depth == 16) png_set_strip_16(p);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(p);
    if (png_get_valid(p, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p);
    png_set_filler(p, 0xFF, PNG_FILLER_AFTER);  // opaque where the file has no alpha
    png_set_bgr(p);                             // B, G, R, A in memory: ARGB8888
    const int passes = png_set_interlace_handling(p);
    // Must follow the transforms above, so that the row size checked next is that of the converted
    // pixels.
    png_read_update_info(p, info);
    const png_uint_32 w = png_get_image_width(p, info), h = png_get_image_height(p, info);
    // Rows are written straight into the surface, so each must be exactly four bytes a pixel: 400
    // for a width of 100.
    if (png_get_rowbytes(p, info) != static_cast<png_size_t>(w) * 4) png_error(p, "unexpected pixel layout");
    if (w > kMaxSide || h > kMaxSide) png_error(p, "picture larger than 16384 pixels a side");
    out = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) png_error(p, "out of memory");
    auto* pixels = static_cast<png_bytep>(out->pixels);
    // An interlaced file fills each row in over several passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(p, pixels + static_cast<std::ptrdiff_t>(y) * out->pitch, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    return out;
}

/// SDL_image for pictures that are not PNG, loaded on first use.
SDL_Surface* loadOther(const std::filesystem::path& file, std::string& error) {
    // Both statics are set once, so a failed lookup is remembered too and later calls go straight
    // to the error.
    static LazyLibrary library{"libSDL2_image-2.0.so.0"};
    static auto* const load = library.function<SDL_Surface*(const char*)>("IMG_Load");
    if (!load) {
        error = "not a PNG file";
        return nullptr;
    }
    SDL_Surface* s = load(file.c_str());
    if (!s) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) error = SDL_GetError();
    return argb;
}

}  // namespace

SDL_Surface* load(const std::filesystem::path& file, std::string& error) {
    const std::optional<std::string> bytes = files::readWhole(file, kMaxFileBytes, &error);
    if (!bytes) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    // The length is tested first because the signature check reads eight bytes.
    if (bytes->size() < 8 || png_sig_cmp(data, 0, 8) != 0) return loadOther(file, error);
    return decode(data, bytes->size(), error);
}

SDL_Surface* decode(const unsigned char* data, std::size_t size, std::string& error, Decoder decoder) {
#ifdef OXYRA_FAST_PNG
    // A null here is no error yet: libpng starts afresh from the first byte and decides.
    if (decoder == Decoder::Any)
        if (SDL_Surface* s = decodeCommon(data, size)) return s;
#else
    (void)decoder;
#endif
    Bytes in{data, size};
    Failure failure;
    SDL_Surface* s = decode(in, failure);
    if (!s) error = failure.message[0] ? failure.message : "not a PNG file";
    return s;
}

namespace {
// Expects rows of R, G, B, A bytes, which save ensures by converting first.
bool encode(std::FILE* out, SDL_Surface* rgba, Failure& failure) {
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_write_struct(&p, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_init_io(p, out);
    png_set_IHDR(p, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    const auto* pixels = static_cast<const png_byte*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) png_write_row(p, pixels + static_cast<std::ptrdiff_t>(y) * rgba->pitch);
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return true;
}
}  // namespace

bool save(SDL_Surface* surface, const std::filesystem::path& file) {
    if (!surface) return false;
    // R, G, B, A bytes in memory, as PNG stores them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    File out(file, "wb");
    Failure failure;
    bool ok = out.f && encode(out.f, rgba, failure);
    SDL_FreeSurface(rgba);
    if (!out.f) return false;
    // Buffered bytes may reach the disk only at the close, so a full disk can show up first here.
    if (std::fclose(out.f) != 0) ok = false;
    // Keeps the destructor of File from closing it again.
    out.f = nullptr;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);  // no half-written picture
    }
    return ok;
}

}  // namespace oxyra::png

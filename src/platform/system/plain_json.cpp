#include "platform/system/plain_json.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/system/files.hpp"

namespace oxyra::files {
namespace {

using Json = nlohmann::json;

/// The length of the UTF-8 sequence that starts with the byte at `p` (0x80 or
/// above), or 0 when it is malformed: an overlong form, a surrogate, past
/// U+10FFFF or cut short. These are the sequences nlohmann::json accepts.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const auto in = [&](int i, unsigned lo, unsigned hi) { return end - p > i && p[i] >= lo && p[i] <= hi; };
    const unsigned lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

/// The bytes that stand for themselves inside a string: printable ASCII but
/// the quote and the backslash. Looked up rather than compared, byte by byte.
constexpr auto kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

class PlainReader {
public:
    explicit PlainReader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

    bool document(Json& out) {
        skipBlanks();
        if (!value(out, 0)) return false;
        skipBlanks();
        return p_ == end_;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;

    [[nodiscard]] bool at(char c) const { return p_ != end_ && *p_ == static_cast<unsigned char>(c); }

    void skipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    /// `depth`: how many arrays and objects enclose the value.
    bool value(Json& out, std::size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return depth < kJsonDepthLimit && object(out, depth + 1);
            case '[': return depth < kJsonDepthLimit && array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': return word("true", Json(true), out);
            case 'f': return word("false", Json(false), out);
            case 'n': return word("null", Json(nullptr), out);
            default: return integer(out);
        }
    }

    bool object(Json& out, std::size_t depth) {
        ++p_;  // '{'
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        skipBlanks();
        if (at('}')) return ++p_, true;
        for (;;) {
            std::string key;
            if (!at('"') || !string(key)) return false;
            skipBlanks();
            if (!at(':')) return false;
            ++p_;
            skipBlanks();
            Json member;
            if (!value(member, depth)) return false;
            // A repeated name keeps its last value, as nlohmann::json's parser does.
            members.insert_or_assign(std::move(key), std::move(member));
            skipBlanks();
            if (at('}')) return ++p_, true;
            if (!at(',')) return false;
            ++p_;
            skipBlanks();
        }
    }

    bool array(Json& out, std::size_t depth) {
        ++p_;  // '['
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        skipBlanks();
        if (at(']')) return ++p_, true;
        for (;;) {
            Json item;
            if (!value(item, depth)) return false;
            items.push_back(std::move(item));
            skipBlanks();
            if (at(']')) return ++p_, true;
            if (!at(',')) return false;
            ++p_;
            skipBlanks();
        }
    }

    /// A string's content, unescaped; `p_` is at its opening quote.
    bool string(std::string& out) {
        ++p_;
        for (;;) {
            // Runs of characters that stand for themselves are copied at once.
            const unsigned char* run = p_;
            while (p_ != end_) {
                if (kPlainByte[*p_]) {
                    ++p_;
                } else if (*p_ >= 0x80) {
                    const int n = sequenceLength(p_, end_);
                    if (n == 0) return false;
                    p_ += n;
                } else {
                    break;
                }
            }
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
            if (p_ == end_ || *p_ < 0x20) return false;  // cut short, or a control character
            if (*p_ == '"') return ++p_, true;
            // A backslash. \u escapes (and UTF-16 surrogate pairs) are left to nlohmann::json.
            if (end_ - p_ < 2) return false;
            char unescaped = 0;
            switch (p_[1]) {
                case '"': unescaped = '"'; break;
                case '\\': unescaped = '\\'; break;
                case '/': unescaped = '/'; break;
                case 'b': unescaped = '\b'; break;
                case 'f': unescaped = '\f'; break;
                case 'n': unescaped = '\n'; break;
                case 'r': unescaped = '\r'; break;
                case 't': unescaped = '\t'; break;
                default: return false;
            }
            out.push_back(unescaped);
            p_ += 2;
        }
    }

    bool word(std::string_view w, Json v, Json& out) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() ||
            std::string_view(reinterpret_cast<const char*>(p_), w.size()) != w)
            return false;
        p_ += w.size();
        out = std::move(v);
        return true;
    }

    /// -?(0|[1-9][0-9]*) of at most 18 digits, which fits either integer type,
    /// and not followed by a fraction or an exponent.
    bool integer(Json& out) {
        const bool negative = at('-');
        if (negative) ++p_;
        const unsigned char* digits = p_;
        std::uint64_t v = 0;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') v = v * 10 + (*p_++ - '0');
        const auto count = p_ - digits;
        if (count == 0 || count > 18 || (digits[0] == '0' && count > 1)) return false;
        if (at('.') || at('e') || at('E')) return false;
        // nlohmann::json keeps a number without a sign as unsigned, one with a sign as signed.
        if (negative)
            out = static_cast<Json::number_integer_t>(-static_cast<std::int64_t>(v));
        else
            out = static_cast<Json::number_unsigned_t>(v);
        return true;
    }
};

}  // namespace

std::optional<nlohmann::json> parsePlainJson(std::string_view text) {
    Json v;
    if (!PlainReader(text).document(v)) return std::nullopt;
    return v;
}

}  // namespace oxyra::files

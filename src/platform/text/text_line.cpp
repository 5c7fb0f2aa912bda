/*
 * Turns one line of UTF-8 into glyphs at fixed pen positions, and draws them. shapeLine() decodes
 * the text into a Line, whose arrays the next steps fill with a level, a script and a face for
 * each character; runs are cut where one of the three changes, so all must be filled first. The
 * runs are then put in visual order and shaped one after another with a single pen running through
 * them. The result keeps plain pointers to the faces, so these must still be open when drawLine()
 * uses it.
 */
#include "platform/text/text_line.hpp"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>

#include "platform/text/sized_face.hpp"
#include "platform/text/utf8.hpp"

namespace oxyra {
namespace {

/// Characters with nothing to draw and no width: the C0 controls and DEL.
bool invisible(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

/// Marks, joiners and variation selectors belong to the character before.
bool attaches(char32_t cp) {
    // The zero-width joiner and non-joiner are format characters, not marks, by category, so they
    // are tested by code point.
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
    }
}

bool sharedScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Parallel arrays in logical order: index i means the same character in each of them. Dropped
// controls leave gaps in the byte positions, which is why offsets are stored.
struct Line {
    std::vector<FriBidiChar> text;
    std::vector<std::size_t> offsets;  // byte offset of each character
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    std::vector<SizedFace*> faces;
};

// A stretch of Line's characters, counted in characters, not bytes. An odd level reads right to
// left.
struct Run {
    std::size_t start = 0, length = 0;
    int level = 0;
};

// "a\tb" gives the characters a and b with offsets 0 and 2.
Line decode(std::string_view utf8) {
    Line line;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const utf8::Decoded d = utf8::decodeAt(utf8, pos);
        if (!invisible(d.cp)) {
            line.text.push_back(d.cp);
            line.offsets.push_back(pos);
        }
        pos += d.length;
    }
    return line;
}

/// Unicode's bidirectional levels; all 0 should FriBidi fail.
void resolveLevels(Line& line) {
    const auto n = static_cast<FriBidiStrIndex>(line.text.size());
    std::vector<FriBidiCharType> types(line.text.size());
    std::vector<FriBidiBracketType> brackets(line.text.size());
    line.levels.assign(line.text.size(), 0);
    fribidi_get_bidi_types(line.text.data(), n, types.data());
    fribidi_get_bracket_types(line.text.data(), n, types.data(), brackets.data());
    // A neutral paragraph direction makes FriBidi look for the first strong character; without one
    // the line is left to right.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // The return value is the highest level plus one, so 0 can only mean failure.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, line.levels.data()) == 0)
        line.levels.assign(line.text.size(), 0);
}

/// Each character's script; spaces, digits and marks take their neighbours'.
void resolveScripts(Line& line) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    line.scripts.resize(line.text.size());
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, line.text[i]);
        if (!sharedScript(s)) last = s;
        // In "ab 12" the space and digits become Latin, so they do not cut the line into extra
        // runs.
        line.scripts[i] = sharedScript(s) ? last : s;
    }
    // Shared characters at the start take the first script that follows.
    hb_script_t next = last;
    // Only characters ahead of the first real script are still COMMON here. In "12 ab" the walk
    // back gives them Latin; a line with no script of its own stays COMMON.
    for (std::size_t i = line.text.size(); i-- > 0;) {
        if (line.scripts[i] == HB_SCRIPT_COMMON)
            line.scripts[i] = next;
        else
            next = line.scripts[i];
    }
}

// A mark takes the face already chosen for the character before it, so the walk must go forwards.
// If `fallback` is empty or finds nothing, the main face stays and draws its missing-glyph box.
void chooseFaces(Line& line, SizedFace& main, const FallbackFace& fallback) {
    line.faces.resize(line.text.size());
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        const char32_t cp = line.text[i];
        SizedFace* face = &main;
        if (i > 0 && attaches(cp))
            face = line.faces[i - 1];
        else if (!main.provides(cp) && fallback)
            if (SizedFace* other = fallback(cp)) face = other;
        line.faces[i] = face;
    }
}

std::vector<Run> logicalRuns(const Line& line) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (runs.empty() || line.levels[i] != line.levels[i - 1] || line.scripts[i] != line.scripts[i - 1] ||
            line.faces[i] != line.faces[i - 1])
            runs.push_back({i, 0, line.levels[i]});
        ++runs.back().length;
    }
    return runs;
}

/// Unicode's rule L2: from the highest level down to the lowest odd one,
/// every stretch of runs at that level or higher is reversed.
void toVisualOrder(std::vector<Run>& runs) {
    // lowestOdd starts above any level a character can have, so a line without right-to-left text
    // skips the loop below.
    int highest = 0, lowestOdd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
    }
    // Runs A B C D E at levels 0 1 2 1 0: level 2 turns C alone, level 1 turns B C D, giving A D C
    // B E. Glyphs inside a run need no turning, as HarfBuzz returns right-to-left runs in visual
    // order.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            auto end = std::find_if(it, runs.end(), [&](const Run& r) { return r.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
}

struct BufferFree {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

}  // namespace

ShapedLine shapeLine(std::string_view utf8, SizedFace& main, const FallbackFace& fallback) {
    ShapedLine out;
    Line line = decode(utf8);
    if (line.text.empty()) return out;
    resolveLevels(line);
    resolveScripts(line);
    chooseFaces(line, main, fallback);
    std::vector<Run> runs = logicalRuns(line);
    toVisualOrder(runs);

    const std::unique_ptr<hb_buffer_t, BufferFree> buffer(hb_buffer_create());
    const auto* text = reinterpret_cast<const std::uint32_t*>(line.text.data());
    long pen = 0;
    for (const Run& run : runs) {
        // One buffer serves all runs; clearing also drops the direction and script, which are
        // therefore set again for each run.
        hb_buffer_clear_contents(buffer.get());
        // The whole line goes in as context, so Arabic joins across a change of face.
        hb_buffer_add_utf32(buffer.get(), text, static_cast<int>(line.text.size()), static_cast<unsigned>(run.start),
                            static_cast<int>(run.length));
        hb_buffer_set_direction(buffer.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), line.scripts[run.start]);
        hb_buffer_guess_segment_properties(buffer.get());  // the language, from the locale
        SizedFace& face = *line.faces[run.start];
        face.shape(buffer.get());
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        for (unsigned i = 0; i < count; ++i) {
            const long x = pen + positions[i].x_offset;
            const SizedFace::Metrics& m = face.metrics(infos[i].codepoint);
            // Ink may reach past the pen on either side. With inkLeft -64, inkRight 600 and
            // advance 640, a lone glyph gives left -64 and right 640, so 11 pixels.
            out.left = std::min(out.left, x + m.inkLeft);
            out.right = std::max(out.right, x + m.inkRight);
            // Clusters count from the start of the text handed in, which is the whole line, so
            // they index `offsets` without adding run.start.
            out.glyphs.push_back({&face, infos[i].codepoint, line.offsets[infos[i].cluster], x, positions[i].y_offset});
            pen += positions[i].x_advance;
            // The pen counts as well as the ink, so a trailing space still adds width.
            out.right = std::max(out.right, pen);
        }
    }
    return out;
}

void drawLine(const ShapedLine& line, SDL_Surface* box, int x, int baseline) {
    // The left edge of the ink lies at x: pens start that far in.
    const long origin = static_cast<long>(x) * 64 - line.left;
    for (const PlacedGlyph& g : line.glyphs) g.face->drawGlyph(g.glyph, box, origin + g.x, baseline, g.rise);
}

}  // namespace oxyra

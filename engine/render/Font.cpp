/*
 * Turns a TrueType file into glyph quads and an atlas, and measures text with them. Get loads a
 * font once per path and hands out the same object afterwards; Load fills the atlas and the glyph
 * table and sets `loaded` last. Text is then read by stepping NextCodePoint through the bytes and
 * passing each result to Glyph, as LineWidth does.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

Font& Font::Get(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Font>, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return *it->second;
    auto font = std::make_unique<Font>();
    font->Load(path);
    Font& ref = *font;
    // A font that failed to load is cached too, so its error is logged once and the file is not
    // tried again. The reference stays valid because the Font itself lives on the heap and only
    // its pointer moves.
    cache.emplace(path, std::move(font));
    return ref;
}

bool Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) data.clear();
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("Font \"{}\" cannot be read; text in it draws nothing", path);
        return false;
    }
    atlas.assign(static_cast<size_t>(atlasWidth * atlasHeight), 0);
    std::vector<stbtt_bakedchar> baked(CHAR_COUNT);
    int rows = stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, atlas.data(), atlasWidth, atlasHeight, FIRST_CHAR,
                                    CHAR_COUNT, baked.data());
    if (rows == 0) {
        Log::Error("Font \"{}\" has no glyphs to bake; text in it draws nothing", path);
        atlas.clear();
        return false;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // The metrics come in the font's own units; the scale brings them to pixels at the baked
    // height.
    ascent = static_cast<float>(asc) * stbtt_ScaleForPixelHeight(&info, pixelHeight);
    glyphs.resize(CHAR_COUNT);
    for (int c = 0; c < CHAR_COUNT; ++c) {
        const stbtt_bakedchar& b = baked[static_cast<size_t>(c)];
        GlyphQuad& g = glyphs[static_cast<size_t>(c)];
        g.min = {b.xoff, b.yoff};
        g.max = {b.xoff + static_cast<float>(b.x1 - b.x0), b.yoff + static_cast<float>(b.y1 - b.y0)};
        g.uvMin = {static_cast<float>(b.x0) / static_cast<float>(atlasWidth), static_cast<float>(b.y0) / static_cast<float>(atlasHeight)};
        g.uvMax = {static_cast<float>(b.x1) / static_cast<float>(atlasWidth), static_cast<float>(b.y1) / static_cast<float>(atlasHeight)};
        g.advance = b.xadvance;
    }
    loaded = true;
    return true;
}

// Needs a loaded font, since the glyph table is empty before that. Codes 127 to 159 lie in the
// baked range but are control characters, so they also become '?'.
const GlyphQuad& Font::Glyph(std::uint32_t codePoint) const {
    if (codePoint < FIRST_CHAR || codePoint >= FIRST_CHAR + CHAR_COUNT || (codePoint >= 127 && codePoint < 160))
        codePoint = '?';
    return glyphs[codePoint - FIRST_CHAR];
}

// `i` must be below the text's size on entry. The bytes C3 A9 give extra = 1, then 3 from the
// first byte and (3 << 6) | 0x29 = 233.
std::uint32_t Font::NextCodePoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    std::uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts on it and a valid character
        // after a broken one survives.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

float Font::LineWidth(std::string_view line) const {
    if (!loaded) return 0.f;
    float w = 0.f;
    for (size_t i = 0; i < line.size();) w += Glyph(NextCodePoint(line, i)).advance;
    return w;
}

}  // namespace engine

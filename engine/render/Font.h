#pragma once
// A bitmap font baked once from a TrueType file with stb_truetype: Latin-1 glyphs (32..255) in a
// one-channel atlas. Fonts are cached by path for the whole run; a file that cannot be read or
// parsed logs one error and gives a font that draws nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GlyphQuad {
    Vector2 min, max;      // quad corners in pixels relative to the pen, y down
    Vector2 uvMin, uvMax;  // atlas coordinates
    float advance = 0.f;   // pixels
};

class Font {
public:
    static constexpr const char* DEFAULT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr int FIRST_CHAR = 32;
    static constexpr int CHAR_COUNT = 224;

    /// The cached font for `path` (loaded on first use).
    static Font& Get(const std::string& path);

    bool IsLoaded() const { return loaded; }
    int AtlasWidth() const { return atlasWidth; }
    int AtlasHeight() const { return atlasHeight; }
    const std::vector<std::uint8_t>& Atlas() const { return atlas; }
    float PixelHeight() const { return pixelHeight; }
    float Ascent() const { return ascent; }  // pixels above the baseline

    /// The glyph of a code point; characters outside the font's range draw as '?'.
    const GlyphQuad& Glyph(std::uint32_t codePoint) const;
    /// Next code point of UTF-8 `text` at `i` (advanced); bad bytes read as '?'.
    static std::uint32_t NextCodePoint(std::string_view text, size_t& i);
    /// Width in pixels of one line.
    float LineWidth(std::string_view line) const;

    // GPU copy, made on first use by gl::FontTexture (see GlHelpers.h) and shared by all text.
    unsigned texture = 0;
    std::uint32_t textureGeneration = 0;

private:
    bool Load(const std::string& path);
    bool loaded = false;
    int atlasWidth = 1024, atlasHeight = 512;
    float pixelHeight = 48.f;
    float ascent = 0.f;
    std::vector<std::uint8_t> atlas;
    std::vector<GlyphQuad> glyphs;
};

}  // namespace engine

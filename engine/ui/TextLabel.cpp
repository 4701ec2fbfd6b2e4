/*
 * Breaks text into lines, measures it and emits its glyph and caret quads. NextLine finds one line
 * and ForEachLine repeats it over the text; Measure and both passes of BuildMesh share that walk,
 * so measured and drawn lines break alike for the same inputs. The walk works in font pixels, and
 * its callers convert to and from local units with size / PixelHeight. BuildMesh asks
 * DrawnFontSize for the size, which TextLabel finds by measuring repeatedly and keeps for the next
 * call.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine::ui {

namespace {

// `end` and `next` differ by the one byte of the newline or space dropped at a break; they are
// equal when a word is cut or the text runs out.
struct LineBreak {
    size_t end;    // one past the line's last byte
    size_t next;   // where the next line starts
    float width;   // font pixels
};

// The line starting at `start`: up to a '\n', or (maxWidth > 0) up to the last space that keeps
// it within maxWidth font pixels; a single word wider than that breaks where it overflows.
LineBreak NextLine(const Font& font, std::string_view text, size_t start, float maxWidth) {
    float w = 0.f;
    size_t lastSpace = std::string_view::npos;
    float widthAtSpace = 0.f;
    size_t i = start;
    while (i < text.size()) {
        const size_t at = i;
        const std::uint32_t cp = Font::NextCodePoint(text, i);
        if (cp == '\n') return {at, i, w};
        const float advance = font.Glyph(cp).advance;
        // `at > start` lets a line take at least one character however narrow maxWidth is; without
        // it ForEachLine would never advance.
        if (maxWidth > 0.f && w + advance > maxWidth && at > start) {
            if (cp == ' ') return {at, i, w};
            // Goes back to the last space: with advances of 10 and maxWidth 50, "ab cdef"
            // overflows at 'e' and returns {2, 3, 20}, so "cdef" starts the next line.
            if (lastSpace != std::string_view::npos) return {lastSpace, lastSpace + 1, widthAtSpace};
            return {at, at, w};
        }
        if (cp == ' ') {
            lastSpace = at;
            // Taken before the space's own advance is added, so the dropped space does not shift
            // centred or right-aligned lines.
            widthAtSpace = w;
        }
        w += advance;
    }
    return {text.size(), text.size(), w};
}

// Calls f(begin, end, widthInFontPixels) for every line of `text`.
template <class F>
int ForEachLine(const Font& font, std::string_view text, float maxWidth, F&& f) {
    if (text.empty()) return 0;
    int lines = 0;
    size_t start = 0;
    for (;;) {
        const LineBreak lb = NextLine(font, text, start, maxWidth);
        f(start, lb.end, lb.width);
        ++lines;
        if (lb.next >= text.size()) {
            // A text ending in a line break has an empty last line (where a caret goes).
            if (lb.end < text.size() && text[lb.end] == '\n') {
                f(text.size(), text.size(), 0.f);
                ++lines;
            }
            return lines;
        }
        start = lb.next;
    }
}

}  // namespace

TextExtent TextGraphic::Measure(const Font& font, std::string_view text, float size, float lineSpacing,
                                float wrapWidth) {
    TextExtent e;
    if (!font.IsLoaded() || size <= 0.f) return e;
    const float scale = size / font.PixelHeight();
    float widest = 0.f;
    // The wrap width goes into font pixels and the result comes back: at scale 0.75, a wrap width
    // of 300 becomes 400.
    e.lines = ForEachLine(font, text, wrapWidth > 0.f ? wrapWidth / scale : 0.f,
                          [&](size_t, size_t, float w) { widest = std::max(widest, w); });
    e.width = widest * scale;
    e.height = static_cast<float>(e.lines) * size * lineSpacing;
    return e;
}

void TextGraphic::BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context) {
    const RectTransform* rt = Rect();
    if (!rt) return;
    Font& font = GetFont();
    if (!font.IsLoaded()) return;
    const Color c = DrawColor(context.groupAlpha);
    if (c.a <= 0.f) return;
    const bool drawCaret = caretIndex >= 0 && caretVisible && static_cast<size_t>(caretIndex) <= text.size();
    if (text.empty() && !drawCaret) return;

    const float size = DrawnFontSize();
    if (size <= 0.f) return;
    const UiRect r = rt->LocalRect();
    const float scale = size / font.PixelHeight();
    const float lineHeight = size * lineSpacing;
    const float wrapWidth = wrap ? r.Size().x / scale : 0.f;
    // Relies on the order of TextAlign, three columns to a row: LOWER_CENTER is 7, giving column 1
    // and row 2.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;

    // Lines are counted before drawing because the top of a middle or lower block depends on their
    // number.
    int lines = ForEachLine(font, text, wrapWidth, [](size_t, size_t, float) {});
    if (lines == 0) lines = 1;  // an empty field still has a line for its caret
    const float blockHeight = static_cast<float>(lines) * lineHeight;
    const float top = row == 0 ? r.max.y : row == 1 ? r.Centre().y + blockHeight * 0.5f : r.min.y + blockHeight;
    const UiTextureKey fontKey{UiTextureKey::Kind::FONT, &font};
    const UiTextureKey white{};
    static const Vector2 WHITE_UVS[4] = {{0.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}};
    bool caretDone = !drawCaret;

    auto lineX = [&](float widthPx) {
        const float w = widthPx * scale;
        return column == 0 ? r.min.x : column == 1 ? r.Centre().x - w * 0.5f : r.max.x - w;
    };
    auto addCaret = [&](float x, float lineTop) {
        // At least two screen pixels wide: at 0.5 pixels per unit and size 36 that is 4 units,
        // more than the 2.16 from the font size.
        const float w = std::max(2.f / std::max(context.pixelsPerUnit, 1e-6f), size * 0.06f);
        const UiRect cr{{x, lineTop - lineHeight}, {x + w, lineTop}};
        AddRectQuad(mesh, context, cr, cr, white, WHITE_UVS, c, UiShape{});
    };

    int index = 0;
    ForEachLine(font, text, wrapWidth, [&](size_t begin, size_t end, float widthPx) {
        const float lineTop = top - static_cast<float>(index) * lineHeight;
        // Extra line spacing is split above and below the text: size 40 with spacing 1.5 leaves 10
        // units on each side.
        const float baseline = lineTop - (lineHeight - size) * 0.5f - font.Ascent() * scale;
        float pen = lineX(widthPx);
        const std::string_view line(text.data() + begin, end - begin);
        for (size_t i = 0; i < line.size();) {
            if (!caretDone && begin + i == static_cast<size_t>(caretIndex)) {
                addCaret(pen, lineTop);
                caretDone = true;
            }
            const GlyphQuad& g = font.Glyph(Font::NextCodePoint(line, i));
            // Glyphs without area, such as a space, add no quad but still move the pen.
            if (g.max.x > g.min.x && g.max.y > g.min.y) {
                const UiRect q{{pen + g.min.x * scale, baseline - g.max.y * scale},
                               {pen + g.max.x * scale, baseline - g.min.y * scale}};
                const Vector2 uvs[4] = {{g.uvMin.x, g.uvMax.y}, {g.uvMin.x, g.uvMin.y}, {g.uvMax.x, g.uvMin.y},
                                        {g.uvMax.x, g.uvMax.y}};
                AddRectQuad(mesh, context, q, q, fontKey, uvs, c, UiShape{});
            }
            pen += g.advance * scale;
        }
        // Where a word is cut, this index is also the next line's start; the caret goes at the end
        // of the upper line, and caretDone prevents a second one.
        if (!caretDone && end == static_cast<size_t>(caretIndex)) {
            addCaret(pen, lineTop);
            caretDone = true;
        }
        ++index;
    });
    if (!caretDone) addCaret(lineX(0.f), top);  // empty text
}

float TextLabel::DrawnFontSize() {
    if (!autoSize) return fontSize;
    const RectTransform* rt = Rect();
    if (!rt) return fontSize;
    const Vector2 box = rt->Size();
    if (text == fittedText && box == fittedRect && fittedMin == fontSizeMin && fittedMax == fontSizeMax)
        return fittedSize;
    const Font& font = GetFont();
    const float lo0 = std::min(fontSizeMin, fontSizeMax), hi0 = std::max(fontSizeMin, fontSizeMax);
    auto fits = [&](float s) {
        const TextExtent e = Measure(font, text, s, lineSpacing, wrap ? box.x : 0.f);
        return e.width <= box.x + 0.01f && e.height <= box.y + 0.01f;
    };
    // The minimum is used even when the text does not fit at it.
    float result = lo0;
    if (fits(hi0)) {
        result = hi0;
    } else {
        // `hi` is known not to fit; `lo` fits or is still the untested minimum. From 18 to 72 the
        // first try is 45, and the final gap is 54 / 4096, about 0.013.
        float lo = lo0, hi = hi0;
        for (int k = 0; k < 12; ++k) {  // a twelfth halving is well under a pixel
            const float mid = (lo + hi) * 0.5f;
            if (fits(mid)) lo = mid;
            else hi = mid;
        }
        result = lo;
    }
    fittedText = text;
    fittedRect = box;
    fittedMin = fontSizeMin;
    fittedMax = fontSizeMax;
    fittedSize = result;
    return result;
}

}  // namespace engine::ui

#pragma once
// Text on a canvas. Two kinds share one layout: `Label`, the engine's plain text, and
// `TextLabel`, the richer kind (auto-sizing between a minimum and a maximum font size). Both
// draw glyphs from a TrueType font baked into an atlas (DejaVu Sans unless told otherwise); a
// font that cannot be read logs one error and its text draws nothing.
//
// Layout: lines break at '\n' and, with wrapping on, at spaces before the rectangle's width is
// exceeded (a word longer than the width breaks where it overflows). Lines are `fontSize *
// lineSpacing` apart; the block is aligned in the rectangle by `alignment`. Laying out allocates
// nothing.
#include <string>
#include <string_view>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAlign {
    UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT,
    MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT,
    LOWER_LEFT, LOWER_CENTER, LOWER_RIGHT,
};

/// Size of a laid-out block of text, in local units.
struct TextExtent {
    float width = 0.f;   // widest line
    float height = 0.f;  // lines x line height
    int lines = 0;
};

class TextGraphic : public Graphic {
public:
    std::string text;
    float fontSize = 36.f;                       // local units per line (before lineSpacing)
    TextAlign alignment = TextAlign::MIDDLE_CENTER;
    bool wrap = true;                            // break lines at the rectangle's width
    float lineSpacing = 1.f;                     // multiple of fontSize
    std::string fontPath = Font::DEFAULT_PATH;

    TextGraphic() { color = Color(0.f, 0.f, 0.f, 1.f); }
    TextGraphic(const TextGraphic&) = default;

    const std::string& Text() const { return text; }
    void SetText(std::string_view value) { if (text != value) text.assign(value.data(), value.size()); }

    Font& GetFont() const { return Font::Get(fontPath); }
    /// The font size used when drawing (TextLabel's auto-size picks it).
    virtual float DrawnFontSize() { return fontSize; }

    /// Size of `text` at `size`, wrapped at `wrapWidth` (<= 0: no wrapping).
    static TextExtent Measure(const Font& font, std::string_view text, float size, float lineSpacing, float wrapWidth);

    /// The caret drawn after `index` bytes of the text (an input field editing this label);
    /// -1: none.
    void SetCaret(int index, bool visible) { caretIndex = index; caretVisible = visible; }
    int CaretIndex() const { return caretIndex; }

    void BuildMesh(UiMeshBuilder& mesh, const UiDrawContext& context) override;

protected:
    template <class V> void VisitText(V& v) {
        Graphic::Visit(v);
        v("text", text);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("wrap", wrap);
        v("lineSpacing", lineSpacing);
        v("fontPath", fontPath);
    }

private:
    int caretIndex = -1;
    bool caretVisible = false;
};

/// The engine's plain text label.
class Label : public TextGraphic {
public:
    Label() = default;
    Label(const Label&) = default;
    template <class V> void Visit(V& v) { VisitText(v); }
};

/// The richer label: with autoSize the largest font size in [fontSizeMin, fontSizeMax] whose
/// text fits the rectangle is used.
class TextLabel : public TextGraphic {
public:
    bool autoSize = false;
    float fontSizeMin = 18.f;
    float fontSizeMax = 72.f;

    TextLabel() = default;
    TextLabel(const TextLabel&) = default;
    template <class V> void Visit(V& v) {
        VisitText(v);
        v("autoSize", autoSize);
        v("fontSizeMin", fontSizeMin);
        v("fontSizeMax", fontSizeMax);
    }

    float DrawnFontSize() override;

private:
    // Last auto-size result and what it was computed for (recomputed only on change).
    std::string fittedText;
    Vector2 fittedRect{-1.f, -1.f};
    float fittedMin = -1.f, fittedMax = -1.f, fittedSize = 0.f;
};

}  // namespace engine::ui

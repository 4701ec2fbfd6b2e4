#pragma once
// Text standing in the world: lines of `text` laid out in the object's x-y plane (x to the right,
// y up, read from in front, i.e. by a camera looking along the object's +z), `characterSize`
// world units per line, drawn from the font atlas.
#include <string>

#include "engine/render/Drawable.h"
#include "engine/render/Font.h"

namespace engine {

enum class TextAlignment { LEFT, CENTER, RIGHT };

class TextMesh : public Drawable, public ColorAnimatable {
public:
    std::string text;
    float characterSize = 0.5f;  // world units per line
    Color color{};
    TextAlignment alignment = TextAlignment::CENTER;
    std::string fontPath = Font::DEFAULT_PATH;

    TextMesh() : Drawable(DrawableKind::TEXT) {}
    TextMesh(const TextMesh&) = default;

    template <class V> void Visit(V& v) {
        v("text", text);
        v("characterSize", characterSize);
        v("color", color);
        v("alignment", alignment);
        v("fontPath", fontPath);
    }

    Color AnimatedColor() const override { return color; }
    void SetAnimatedColor(const Color& c) override { color = c; }

    /// The font (cached; logs once and draws nothing when missing).
    Font& GetFont() const { return Font::Get(fontPath); }
};

}  // namespace engine

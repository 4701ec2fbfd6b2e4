#pragma once
// Base of the components the renderer draws, and the small interface through which animators
// tint them. The renderer finds drawables by walking the active objects of its scene each frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class DrawableKind { MESH, TUBE, PARTICLES, LINE, TEXT };

class Drawable : public Component {
public:
    DrawableKind Kind() const { return kind; }

protected:
    explicit Drawable(DrawableKind k) : kind(k) {}
    Drawable(const Drawable&) = default;

private:
    DrawableKind kind;
};

/// Something whose colour an animator can tween (renderers here; UI widgets elsewhere).
/// The animated colour multiplies the thing's own colour; alpha tweens its `a`.
class ColorAnimatable {
public:
    virtual ~ColorAnimatable() = default;
    virtual Color AnimatedColor() const = 0;
    virtual void SetAnimatedColor(const Color& c) = 0;
};

}  // namespace engine

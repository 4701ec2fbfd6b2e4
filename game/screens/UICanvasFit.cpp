/*
 * Chooses the side the canvas scales by, leaving the match unchanged while any size is zero or
 * negative.
 */
#include "game/screens/UICanvasFit.h"

void UICanvasFit::Fit() {
    if (!canvas.Get()) canvas = Find<engine::ui::Canvas>();
    engine::ui::Canvas* c = canvas.Get();
    if (!c) return;
    const engine::Vector2 screen = engine::ui::Canvas::ScreenSize();
    const engine::Vector2 reference = c->referenceResolution;
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return;
    // Wider than the reference: the height is the tighter side.
    c->matchWidthOrHeight = screen.x * reference.y > screen.y * reference.x ? 1.f : 0.f;
}

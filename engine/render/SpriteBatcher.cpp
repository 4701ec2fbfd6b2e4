/*
 * Turns particles, lines and text into coloured quads, four vertices each, appended to one shared
 * list. Each Add method opens a batch for its fill, appends its quads and closes the batch, which
 * records the range of quads it covers. Neighbouring additions with the same fill and texture grow
 * one batch, so the order of the calls decides both the drawing order and the number of batches.
 * Clear has to come before a new frame's additions, or the old quads stay in the lists.
 */
#include "engine/render/SpriteBatcher.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/render/GlHelpers.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"

namespace engine {

void SpriteBatcher::Reserve(size_t vertexCount, size_t batchCount) {
    vertices.reserve(vertexCount);
    batches.reserve(batchCount);
}

void SpriteBatcher::Clear() {
    vertices.clear();
    batches.clear();
}

// Carries on with the last batch when fill and texture match. Two particle systems of 10 and 5
// quads added in a row end as one batch of 15, since EndBatch counts from the batch's first quad.
void SpriteBatcher::BeginBatch(SpriteFill fill, unsigned texture) {
    std::uint32_t quad = static_cast<std::uint32_t>(vertices.size() / 4);
    if (!batches.empty() && batches.back().fill == fill && batches.back().texture == texture) return;
    batches.push_back({fill, texture, quad, 0});
}
void SpriteBatcher::EndBatch() {
    if (batches.empty()) return;
    SpriteBatch& b = batches.back();
    b.quadCount = static_cast<std::uint32_t>(vertices.size() / 4) - b.firstQuad;
    // Nothing was drawn, as with a text of blanks, so the batch is dropped rather than left as an
    // empty draw.
    if (b.quadCount == 0) batches.pop_back();
}
// Corners go round the outline: `a` takes uvMin, `c` takes uvMax, and `b` and `d` the mixed
// corners. Colours are clamped before the cast, as a float outside the byte's range has no defined
// result, and rounded: 0.5 becomes 128.
void SpriteBatcher::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector2& uvMin,
                         const Vector2& uvMax, const Color& color) {
    std::uint8_t rgba[4] = {static_cast<std::uint8_t>(math::Clamp01(color.r) * 255.f + 0.5f),
                            static_cast<std::uint8_t>(math::Clamp01(color.g) * 255.f + 0.5f),
                            static_cast<std::uint8_t>(math::Clamp01(color.b) * 255.f + 0.5f),
                            static_cast<std::uint8_t>(math::Clamp01(color.a) * 255.f + 0.5f)};
    const Vector3* p[4] = {&a, &b, &c, &d};
    const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    for (int k = 0; k < 4; ++k) {
        SpriteVertex v;
        v.position = *p[k];
        v.uv = uv[k];
        std::memcpy(v.color, rgba, 4);
        vertices.push_back(v);
    }
}

void SpriteBatcher::AddParticles(const ParticleSystem& ps, const Vector3& right, const Vector3& up) {
    if (ps.ParticleCount() == 0) return;
    const Material* m = ps.SharedMaterial();
    Color tint = m ? m->color : Color();
    BeginBatch(SpriteFill::DISC);
    const Particle* particles = ps.Particles();
    for (int i = 0; i < ps.ParticleCount(); ++i) {
        const Particle& p = particles[i];
        float life = math::Clamp01(p.age / p.lifetime);
        // Half the edge length, since the corners lie this far to either side of the centre. Size
        // 2 with an end scale of 0.5 gives 0.75 at half its life.
        float size = p.size * math::LerpUnclamped(1.f, ps.main.endSizeScale, life) * 0.5f;
        Color c = Tint(p.color, tint);
        // Starts from a factor of 1 at 0.66, so there is no jump, and reaches 0 at the end of
        // life; at 0.83 it is 0.5.
        if (ps.main.fadeOut && life > 0.66f) c.a *= (1.f - life) / 0.34f;
        Vector3 r = right * size, u = up * size;
        Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0}, {1, 1}, c);
    }
    EndBatch();
}

void SpriteBatcher::AddLine(const LineRenderer& line, const Vector3& cameraPos) {
    const size_t n = line.positions.size();
    if (n < 2 || line.width <= 0.f) return;
    const Transform& t = line.GetTransform();
    auto point = [&](size_t i) { return line.useWorldSpace ? line.positions[i] : t.TransformPoint(line.positions[i]); };
    // Half the width, at right angles to both the line and the view direction. The tangent runs
    // from the previous point to the next, and at the two ends along the single adjoining segment.
    auto side = [&](size_t i) {
        Vector3 tangent = point(std::min(i + 1, n - 1)) - point(i == 0 ? 0 : i - 1);
        Vector3 s = math::Normalized(glm::cross(tangent, cameraPos - point(i)));
        return s * (line.width * 0.5f);
    };
    BeginBatch(SpriteFill::PLAIN);
    // Each point's side is kept for the next segment, so neighbouring quads share two corners and
    // bends show no gap.
    Vector3 previous = point(0), previousSide = side(0);
    for (size_t i = 1; i < n; ++i) {
        Vector3 p = point(i), s = side(i);
        Quad(previous - previousSide, p - s, p + s, previous + previousSide, {0, 0}, {1, 1}, line.color);
        previous = p;
        previousSide = s;
    }
    EndBatch();
}

void SpriteBatcher::AddText(TextMesh& text) {
    if (text.text.empty() || text.characterSize <= 0.f) return;
    Font& font = text.GetFont();
    if (!font.IsLoaded()) return;
    const Matrix4& m = text.GetTransform().LocalToWorld();
    // Converts font pixels to the text's local units: a character size of 0.5 over a pixel height
    // of 50 gives 0.01.
    const float scale = text.characterSize / font.PixelHeight();
    std::string_view all = text.text;
    int lineCount = 1 + static_cast<int>(std::count(all.begin(), all.end(), '\n'));
    // Centres the block of lines vertically on the origin. Two lines of size 1 put the top at y =
    // 1, and the first baseline lies the ascent below that.
    float baseline = static_cast<float>(lineCount) * text.characterSize * 0.5f - font.Ascent() * scale;
    BeginBatch(SpriteFill::GLYPHS, gl::FontTexture(font));
    size_t start = 0;
    // The `<=` lets a text ending in a newline produce its last, empty line, in step with
    // lineCount. After the final line, start is size + 1 and the loop ends.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        float width = font.LineWidth(line) * scale;
        float pen = text.alignment == TextAlignment::LEFT ? 0.f : text.alignment == TextAlignment::CENTER ? -width * 0.5f : -width;
        // NextCodePoint moves `i` past the bytes it decodes, which is why the loop has no step of
        // its own.
        for (size_t i = 0; i < line.size();) {
            const GlyphQuad& g = font.Glyph(Font::NextCodePoint(line, i));
            // Glyphs without width, such as spaces, add no quad but still move the pen.
            if (g.max.x > g.min.x) {
                float x0 = pen + g.min.x * scale, x1 = pen + g.max.x * scale;
                // Glyph boxes measure y downwards from the baseline while the text's local y
                // points up, so max.y gives the lower edge.
                float y0 = baseline - g.max.y * scale, y1 = baseline - g.min.y * scale;
                auto w = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0.f, 1.f)); };
                // Atlas rows run downwards: the glyph's top uses uvMin.y.
                Quad(w(x0, y0), w(x1, y0), w(x1, y1), w(x0, y1), {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, text.color);
            }
            pen += g.advance * scale;
        }
        baseline -= text.characterSize;
        start = end + 1;
    }
    EndBatch();
}

}  // namespace engine

#pragma once
// The camera-facing quads of a frame: particles, line segments and world-space text, written
// into one vertex list in batches of quads that share how their pixels are covered (and, for
// text, the glyph atlas). The renderer streams the list to the GL in one buffer and draws a batch
// a call. The lists keep their storage between frames: once sized, a frame allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class LineRenderer;
class ParticleSystem;
class TextMesh;

struct SpriteVertex {
    Vector3 position;
    Vector2 uv;
    std::uint8_t color[4];
};

/// Where a camera-facing quad's coverage comes from: worked out in the fragment shader for the
/// soft disc of particles and the full quads of line segments (cheaper there than a texture
/// lookup on a software rasteriser), a glyph atlas for text.
enum class SpriteFill { DISC, PLAIN, GLYPHS };
constexpr int SPRITE_FILLS = 3;

struct SpriteBatch {
    SpriteFill fill = SpriteFill::PLAIN;
    unsigned texture = 0;  // the atlas of GLYPHS
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

class SpriteBatcher {
public:
    void Reserve(size_t vertices, size_t batches);
    void Clear();

    /// Each live particle as a disc facing the camera, whose `right` and `up` are unit vectors.
    void AddParticles(const ParticleSystem& particles, const Vector3& right, const Vector3& up);
    /// The line's segments as strips turned towards the camera at `cameraPos`.
    void AddLine(const LineRenderer& line, const Vector3& cameraPos);
    /// The text's glyphs. Makes the font's texture on first use (GL context required).
    void AddText(TextMesh& text);

    const std::vector<SpriteVertex>& Vertices() const { return vertices; }
    const std::vector<SpriteBatch>& Batches() const { return batches; }
    size_t QuadCount() const { return vertices.size() / 4; }

private:
    void BeginBatch(SpriteFill fill, unsigned texture = 0);
    void EndBatch();
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector2& uvMin,
              const Vector2& uvMax, const Color& color);

    std::vector<SpriteVertex> vertices;  // four per quad
    std::vector<SpriteBatch> batches;
};

}  // namespace engine

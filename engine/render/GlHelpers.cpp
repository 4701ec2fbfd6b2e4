/*
 * Wraps the GL work of creating textures and filling buffers. MakeTexture uploads the pixels and,
 * for mipmaps, feeds each level through HalveTexels to get the next; FontTexture keeps its result
 * in the font along with the device generation it belongs to. The buffer helpers keep their
 * capacity in variables the caller owns, so each buffer needs its own, kept for as long as the
 * buffer lives.
 */
#include "engine/render/GlHelpers.h"

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"

namespace engine::gl {

namespace {
int Channels(GLenum format) {
    switch (format) {
        case GL_RED: return 1;
        case GL_RG: return 2;
        case GL_RGB: return 3;
        default: return 4;
    }
}
}  // namespace

std::vector<std::uint8_t> HalveTexels(const std::uint8_t* texels, int& width, int& height, int channels) {
    // A 5x4 image becomes 2x2, while 4x1 becomes 2x1: no edge drops below one texel.
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // Along an edge of one texel there is nothing to halve: the same texel is read twice.
    const int dx = width > 1 ? channels : 0;
    const size_t dy = height > 1 ? static_cast<size_t>(width) * static_cast<size_t>(channels) : 0;
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = texels + (static_cast<size_t>(y) * (height > 1 ? 2 : 1) * static_cast<size_t>(width) +
                                              static_cast<size_t>(x) * (width > 1 ? 2 : 1)) * static_cast<size_t>(channels);
            std::uint8_t* to = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                                                static_cast<size_t>(channels);
            // Each row's pair rounded, then the two rows: what the GL's own filter gives, to the bit.
            for (int c = 0; c < channels; ++c) {
                // The rounding happens in two stages: 10, 11 over 20, 20 gives 11 and 20, then 16,
                // although the plain mean is 15.25.
                const int top = (a[c] + a[c + dx] + 1) >> 1, bottom = (a[c + dy] + a[c + dx + dy] + 1) >> 1;
                to[c] = static_cast<std::uint8_t>((top + bottom + 1) >> 1);
            }
        }
    width = w;
    height = h;
    return out;
}

GLuint MakeTexture(int width, int height, GLint internalFormat, GLenum format, const std::uint8_t* data, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed; the default alignment of 4 would expect padding after rows such as
    // the 2-byte ones of a small one-channel level. The setting stays in force afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!mipmaps) return t;
    std::vector<std::uint8_t> level;
    const std::uint8_t* from = data;
    // The chain must reach 1x1 or the texture is incomplete under a mipmap filter. A 1024x512
    // image gets levels 1 to 10. `data` must not be null here, as the first halving reads it.
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        // `from` may point into `level` itself: the new level is built in a separate vector before
        // the old one is replaced.
        level = HalveTexels(from, width, height, Channels(format));
        glTexImage2D(GL_TEXTURE_2D, mip, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, level.data());
        from = level.data();
    }
    return t;
}

// The font must be loaded, because the mip chain reads its atlas. A texture name from an earlier
// device is dropped, not deleted: in the new context that number could belong to another texture.
GLuint FontTexture(Font& font) {
    if (!font.texture || font.textureGeneration != GraphicsDevice::Generation()) {
        font.texture = MakeTexture(font.AtlasWidth(), font.AtlasHeight(), GL_R8, GL_RED, font.Atlas().data(), true);
        font.textureGeneration = GraphicsDevice::Generation();
    }
    return font.texture;
}

void StreamUpload(GLenum target, std::size_t& capacity, const void* data, std::size_t count, std::size_t recordSize,
                  GLenum usage) {
    if (count > capacity) {
        // Capacity counts records, so one buffer must keep one record size. With room for 100, a
        // request for 150 makes room for 300.
        capacity = count * 2;
        glBufferData(target, static_cast<GLsizeiptr>(capacity * recordSize), nullptr, usage);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(count * recordSize), data);
}

void EnsureQuadIndices(GLuint ibo, std::size_t quads, std::size_t& capacity, std::vector<std::uint32_t>& scratch) {
    // On this early return `ibo` is not bound, so the vertex array must already hold it.
    if (quads <= capacity) return;
    capacity = quads * 2;
    scratch.resize(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6, 4, 6, 7.
        const std::uint32_t b = static_cast<std::uint32_t>(q * 4);
        const std::uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(pattern, pattern + 6, scratch.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(std::uint32_t)),
                 scratch.data(), GL_STATIC_DRAW);
}

void VertexAttribute(GLuint location, GLint components, GLenum type, GLboolean normalized, GLsizei stride,
                     std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, type, normalized, stride, reinterpret_cast<const void*>(offset));
}

void SetCulling(int& current, bool doubleSided) {
    const int want = doubleSided ? 0 : 1;
    // The starting value -1 matches neither state, so the first call of a pass sets culling
    // whatever was left before.
    if (want == current) return;
    if (want) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    current = want;
}

}  // namespace engine::gl

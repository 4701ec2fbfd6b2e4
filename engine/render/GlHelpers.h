#pragma once
// The GL calls the renderers share: textures from pixel data (the font atlas's among them, which
// the 3D renderer and the UI both draw text from, with its mip chain worked out here), buffers that grow to what a frame streams into
// them, the index pattern of quads, vertex attributes of interleaved records, and back-face
// culling switched per draw. A GL context must be current for all of them.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Font;

namespace gl {

/// A 2D texture of `width` x `height` texels from tightly packed bytes: linear filtering,
/// clamped at the edges, with a mip chain when `mipmaps` (made with HalveTexels, not by the GL:
/// a CPU rasteriser would build a program for it, tens of milliseconds on the first frame that
/// shows text). `format` is GL_RED, GL_RG, GL_RGB or GL_RGBA. Leaves it bound to the active unit.
GLuint MakeTexture(int width, int height, GLint internalFormat, GLenum format, const std::uint8_t* data, bool mipmaps);

/// The next level of a mip chain: `texels` (`width` x `height`, `channels` bytes each, tightly
/// packed) halved along each edge longer than one texel, each texel the mean of the 2x2 it covers
/// (each row's pair rounded up at a half, then the two rows): a mean of two or four, rounded, along
/// a one-texel edge. An odd last row or column is left out. Returns the new size in `width` and
/// `height`.
std::vector<std::uint8_t> HalveTexels(const std::uint8_t* texels, int& width, int& height, int channels);

/// The font's one-channel atlas as a texture of the current device: made on first use (and
/// again after a newer device replaced the one it was made for), then shared by all text.
GLuint FontTexture(Font& font);

/// Writes `count` records of `recordSize` bytes to the start of the buffer bound at `target`,
/// first growing it (to twice what is asked, with `usage`) when its `capacity` in records falls
/// short. A frame that streams no more than an earlier one reallocates nothing.
void StreamUpload(GLenum target, std::size_t& capacity, const void* data, std::size_t count, std::size_t recordSize,
                  GLenum usage);

/// Makes the element buffer `ibo` hold the indices of at least `quads` quads (vertices 4q..4q+3
/// as the triangles 0-1-2 and 0-2-3), growing it when its `capacity` in quads falls short (it is
/// then bound as the element buffer of the bound vertex array); `scratch` keeps the indices.
void EnsureQuadIndices(GLuint ibo, std::size_t quads, std::size_t& capacity, std::vector<std::uint32_t>& scratch);

/// Enables attribute `location` of the bound vertex array and points it at `offset` bytes into
/// records of `stride` bytes in the bound array buffer.
void VertexAttribute(GLuint location, GLint components, GLenum type, GLboolean normalized, GLsizei stride,
                     std::size_t offset);

/// Turns back-face culling on for closed meshes and off for double-sided ones, when it changes.
/// `current` is -1 before the first call of a pass.
void SetCulling(int& current, bool doubleSided);

}  // namespace gl
}  // namespace engine

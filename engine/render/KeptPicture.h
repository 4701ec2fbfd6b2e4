#pragma once
// The renderer's copy of its last picture of the meshes, for the frames that would draw them
// again unchanged.
//
// The meshes' picture (opaque meshes, sky, blended meshes: everything before the sprites) is a
// function of what the frame hands to the GL for it: the frame's uniforms, the draws (program,
// mesh and its version, how many), the instance records, the background, and a shadow map that
// was not redrawn. The renderer writes all of that into a key each frame, after planning and
// before drawing. When a frame's key is byte for byte the last frame's, its meshes come out the
// same, pixel for pixel: a view that keeps still behind a menu or a pause screen. Such a frame
// keeps a copy of the colour and depth it drew; the frames after it with the same key put the
// copy back instead of drawing the meshes (one copy of each buffer in place of shading the
// whole view), then draw the sprites over it as usual: particles and ropes drawn as lines are
// simulated for their looks and seldom keep still. A frame whose key differs draws as usual and
// drops the copy, so a race (whose camera moves every frame) pays only for writing and comparing
// the key.
//
// The copy has the framebuffer's own formats and number of samples (the GL copies multisampled
// buffers and depth only between equal ones); a framebuffer whose formats are not plain 8-bit
// colour with a known depth format, or that the GL refuses to copy, is drawn every frame. A GL
// context is required for Keep, PutBack and Free.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

class KeptPicture {
public:
    /// Sizes the key's storage for `bytes`, so that frames up to that size allocate nothing.
    void Reserve(size_t bytes);
    /// Starts the key of this frame (capacity is kept: a steady frame allocates nothing).
    void BeginKey();
    /// Adds `values` to the key. Every byte is compared, so the type must have no padding (add
    /// the fields of a padded struct one by one); floats are compared by their bits (-0 and +0
    /// differ, which costs no more than a redraw).
    template <class T> void Add(std::span<const T> values) {
        static_assert(std::is_trivially_copyable_v<T>, "keyed values are compared byte for byte");
        const size_t at = key.size(), bytes = values.size_bytes();
        key.resize(at + bytes);  // grows only while warming up
        if (bytes) std::memcpy(key.data() + at, values.data(), bytes);
    }
    template <class T> void Add(const T& value) { Add(std::span<const T>(&value, 1)); }
    /// Marks this frame's picture as one that must be drawn and not kept (a shadow map was
    /// redrawn, say: what it holds is not in the key).
    void Unkeepable() { unkeepable = true; }

    /// After the key is complete: whether the copy holds this frame's meshes at `width` x
    /// `height` pixels, so PutBack can stand in for drawing them.
    bool CanPutBack(int width, int height) const {
        return valid && width == this->width && height == this->height && ShouldKeep();
    }
    /// Whether this frame's meshes, once drawn, should be kept: the key is the last frame's (the
    /// view has kept still for a frame) and nothing made it unkeepable.
    bool ShouldKeep() const { return !unkeepable && !key.empty() && key == lastKey; }

    /// Copies the colour and depth of the bound draw framebuffer (`width` x `height`; `es`: an
    /// OpenGL ES context) into the copy, unless its formats cannot be matched. Leaves it bound.
    void Keep(int width, int height, bool es);
    /// Copies the kept colour and depth into the bound draw framebuffer. Leaves it bound.
    void PutBack();
    /// Ends the frame: its key becomes the one the next frame is compared with; a frame that
    /// neither kept nor put back the copy leaves none behind.
    void EndFrame(bool keptOrPutBack);

    /// Deletes the copy's GL objects (with the context that made them current).
    void Free();

private:
    struct Formats {
        GLenum color = 0, depth = 0;  // sized formats; 0: none the copy could match
        GLint samples = 0;
        bool operator==(const Formats&) const = default;
    };
    /// The formats of the bound draw `framebuffer`, all 0 when the copy could not match them.
    static Formats FormatsOf(GLint framebuffer, bool es);
    /// (Re)makes the copy's storage for `w` x `h` in `f`. False when the GL gave it another
    /// number of samples.
    bool Make(int w, int h, const Formats& f);

    std::vector<std::byte> key, lastKey;
    bool unkeepable = false;
    bool valid = false;    // the copy holds the meshes of lastKey
    bool refused = false;  // the GL would not copy into the copy: not tried again
    GLuint fbo = 0, color = 0, depth = 0;
    Formats formats;
    int width = 0, height = 0;  // of the copy's storage
};

}  // namespace engine

#pragma once
// GLSL programs. Sources are written once without a version line and compile both as GLSL 330
// core and as GLSL ES 3.00 (precision statements, explicit attribute locations, std140 blocks
// bound from code, no desktop-only built-ins); the version line is added for the device.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;

/// The renderer's own shader sources. Every program starts with FRAME_BLOCK; the mesh programs
/// are StandardDefines(...) + FRAME_BLOCK + SHADE_VS + STANDARD_VS (or ROPE_VS) for the vertex
/// stage and StandardDefines(...) + FRAME_BLOCK + STANDARD_FS for the fragment stage.
namespace shaders {
extern const char* const FRAME_BLOCK;      // the per-frame uniform block, shared by all programs
extern const char* const SHADE_VS;         // per-vertex lighting used by STANDARD_VS and ROPE_VS
extern const char* const STANDARD_VS;
extern const char* const STANDARD_FS;
extern const char* const ROPE_VS;          // uses STANDARD_FS
extern const char* const DEPTH_VS;
extern const char* const DEPTH_FS;
extern const char* const SPRITE_VS;
extern const char* const SPRITE_FS;
extern const char* const SKY_VS;
extern const char* const SKY_FS;
extern const char* const VEIL_VS;          // one triangle over the whole picture
extern const char* const VEIL_FS;          // in the colour uVeil (alpha: how much it covers)
// The sky's grid over the screen (cells across and down), and the defines that hand it to SKY_VS.
constexpr int SKY_COLUMNS = 4;
constexpr int SKY_ROWS = 24;
constexpr int SKY_VERTICES = SKY_COLUMNS * SKY_ROWS * 6;
std::string SkyDefines();
/// The #define lines that pick a mesh program's variant: sampling the shadow map (once, or four
/// times for wider edges), fading into fog, shading back faces with a flipped normal, and
/// leaving out the alpha of opaque surfaces. The mesh shaders need them (LIT_TYPE).
std::string StandardDefines(bool shadows, bool softShadows, bool fog, bool doubleSided, bool opaque);
// The uniforms of ROPE_VS, which the rope's material carries as parameters of these names.
extern const char* const ROPE_POINTS;       // vector array: the nodes (w unused), at most 256
extern const char* const ROPE_POINT_COUNT;  // float: how many of ROPE_POINTS are nodes
extern const char* const ROPE_WIDTH;        // float: the ribbons' width, world units
}  // namespace shaders

/// "#version 330 core" or "#version 300 es", plus the default precisions.
std::string ShaderPrefix(bool es);

/// Compiles and links a program (GL context required). 0 when either stage fails to compile or
/// the program fails to link; the info log is logged as an error naming `label`.
unsigned CompileProgram(std::string_view label, bool es, std::string_view vertexBody, std::string_view fragmentBody,
                        std::string* log = nullptr);

/// The uniforms of a linked program that take their values from the drawn material's parameters
/// (see MaterialParameter): every active uniform that is neither a sampler nor a member of the
/// block named `sharedBlock` (the renderer's per-frame block). Float, vec4 and vec4-array
/// uniforms are supported, in the default block or in one uniform block of the program's own,
/// whose contents live in a buffer the caller binds. Looked up once when the program is built;
/// setting them from a material allocates nothing.
class MaterialUniforms {
public:
    /// Reads the program's active uniforms (GL context required). A uniform of another type, or
    /// in a second block of the program's own, is left out with a warning naming `label`.
    void Locate(unsigned program, std::string_view label, std::string_view sharedBlock);
    bool Empty() const { return uniforms.empty(); }
    /// The program's own uniform block (-1 when it has none) and its size in bytes.
    int BlockIndex() const { return blockIndex; }
    std::size_t BlockSize() const { return blockSize; }
    /// Sets every located uniform from the material's parameter of the same name and kind; one
    /// the material lacks is set to zero (an array is left as it was). The program must be in
    /// use; members of its block are written into `blockBuffer`, which must hold BlockSize()
    /// bytes and be bound at the block's binding.
    void Set(const Material& material, unsigned blockBuffer) const;

private:
    struct Uniform {
        std::string name;      // without the "[0]" of arrays
        unsigned type = 0;     // GL_FLOAT or GL_FLOAT_VEC4
        bool array = false;
        int size = 1;          // elements of an array
        int location = -1;     // in the default block; -1 for a member of the block
        int offset = 0;        // block members: bytes from the block's start
        int stride = 0;        // block members: bytes between array elements
    };
    std::vector<Uniform> uniforms;
    int blockIndex = -1;
    std::size_t blockSize = 0;
};

}  // namespace engine

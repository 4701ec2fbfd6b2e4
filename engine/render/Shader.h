#pragma once
// GLSL programs. Sources are written once without a version line and compile both as GLSL 330
// core and as GLSL ES 3.00 (precision statements, explicit attribute locations, std140 blocks
// bound from code, no desktop-only built-ins); the version line is added for the device.
#include <string>
#include <string_view>

namespace engine {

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
// The sky's grid over the screen (cells across and down), and the defines that hand it to SKY_VS.
constexpr int SKY_COLUMNS = 4;
constexpr int SKY_ROWS = 24;
constexpr int SKY_VERTICES = SKY_COLUMNS * SKY_ROWS * 6;
std::string SkyDefines();
/// The #define lines that pick a mesh program's variant: sampling the shadow map (once, or four
/// times for wider edges), fading into fog, shading back faces with a flipped normal, and
/// leaving out the alpha of opaque surfaces. The mesh shaders need them (LIT_TYPE).
std::string StandardDefines(bool shadows, bool softShadows, bool fog, bool doubleSided, bool opaque);
}  // namespace shaders

/// "#version 330 core" or "#version 300 es", plus the default precisions.
std::string ShaderPrefix(bool es);

/// Compiles and links a program (GL context required). 0 when either stage fails to compile or
/// the program fails to link; the info log is logged as an error naming `label`.
unsigned CompileProgram(std::string_view label, bool es, std::string_view vertexBody, std::string_view fragmentBody,
                        std::string* log = nullptr);

}  // namespace engine

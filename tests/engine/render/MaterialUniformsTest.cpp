// A program's material uniforms set from a material's parameters, read back as the colour of a
// full-screen triangle.
#include <epoxy/gl.h>

#include <functional>

#include "RenderFixture.h"

#include "engine/core/Log.h"
#include "engine/render/Shader.h"

using namespace engine;
using render_test::OffscreenTest;

namespace {

// The corners come from gl_VertexID as (-1, -1), (3, -1) and (-1, 3), a triangle that covers the
// whole clip square from -1 to 1 without any vertex attributes.
const char* const FULL_SCREEN_VS = R"(
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// A float and a vector in the default block, an array in a block of the program's own, a
// vector no material below sets but the first, and what the renderer sets itself (a sampler, a
// member of the shared block), which must be left out.
const char* const PARAMETERS_FS = R"(
layout(std140) uniform Frame {
    vec4 uShared;
};
layout(std140) uniform Own {
    vec4 _Array[4];
};
uniform float _Float;
uniform vec4 _Vector;
uniform vec4 _Once;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vec4(_Float, _Vector.y, _Array[2].z, _Once.w) + uShared * 0.0 + texture(uTexture, vec2(0.5)) * 0.0;
}
)";

}  // namespace

TEST_F(OffscreenTest, MaterialParametersReachTheUniformsOfTheirNameAndKind) {
    const unsigned program = CompileProgram("parameters", device->IsEs(), FULL_SCREEN_VS, PARAMETERS_FS);
    ASSERT_NE(program, 0u);
    MaterialUniforms uniforms;
    // Frame is named as the shared block to leave out, so the block index and size checked below
    // belong to Own.
    uniforms.Locate(program, "parameters", "Frame");
    ASSERT_FALSE(uniforms.Empty());
    ASSERT_GE(uniforms.BlockIndex(), 0);
    // std140 places the elements of a vec4 array 16 bytes apart, so the four of _Array take 64
    // bytes.
    EXPECT_EQ(uniforms.BlockSize(), 4 * sizeof(Vector4));

    constexpr GLuint BINDING = 1;
    // Every uniform block starts at binding 0. Own is moved to 1 so that it doesn't read the same
    // buffer as Frame.
    glUniformBlockBinding(program, static_cast<GLuint>(uniforms.BlockIndex()), BINDING);
    GLuint ownBlock = 0, frameBlock = 0, vao = 0;
    glGenBuffers(1, &ownBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, ownBlock);
    // No data is given, so the contents are undefined until the first case writes all four
    // elements. That case has to stay first, since later ones rely on what it wrote.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(uniforms.BlockSize()), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, BINDING, ownBlock);
    glGenBuffers(1, &frameBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBlock);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Vector4), nullptr, GL_DYNAMIC_DRAW);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Frame"), 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameBlock);
    glGenVertexArrays(1, &vao);

    // The shader reads only the z of element 2. The 0.9 in the other elements and the zeros beside
    // 0.75 make a wrong offset show up as a wrong blue.
    const Vector4 array[4] = {{0.9f, 0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.9f, 0.9f}, {0, 0, 0.75f, 0}, {0.9f, 0.9f, 0.9f, 0.9f}};
    // Each row draws after the one above: what a material lacks must not keep the last one's value.
    struct Case {
        const char* what;
        std::function<void(Material&)> set;
        // Red shows _Float, green _Vector.y, blue the z of _Array[2] and alpha _Once.w, so a
        // failing channel names the parameter at fault.
        Color expected;
    };
    const Case cases[] = {
        {"every parameter set",
         [&](Material& m) {
             m.SetFloat("_Float", 0.25f);
             m.SetVector("_Vector", {0.f, 0.5f, 0.f, 0.f});
             m.SetVectorArray("_Array", array);
             m.SetVector("_Once", {0.f, 0.f, 0.f, 1.f});
         },
         Color(0.25f, 0.5f, 0.75f, 1.f)},
        {"missing ones read zero, an array keeps what it held",
         [&](Material& m) { m.SetFloat("_Float", 1.f); },
         Color(1.f, 0.f, 0.75f, 0.f)},
        {"a parameter of another kind is missing",
         [&](Material& m) {
             // The kinds are swapped: _Float is given a vector and _Vector a float, both of ones.
             // Red and green must still read 0, as if neither were set.
             m.SetVector("_Float", Vector4(1.f));
             m.SetFloat("_Vector", 1.f);
             // Two elements reach only indices 0 and 1, so element 2 keeps the 0.75 from the first
             // case.
             m.SetVectorArray("_Array", std::span<const Vector4>(array).first(2));
         },
         Color(0.f, 0.f, 0.75f, 0.f)},
        {"a shorter array sets the elements it has",
         [&](Material& m) {
             // Three elements reach index 2, so blue changes from 0.75 to 0.25.
             const Vector4 two[3] = {Vector4(0.f), Vector4(0.f), {0.f, 0.f, 0.25f, 0.f}};
             m.SetVectorArray("_Array", two);
         },
         Color(0.f, 0.f, 0.25f, 0.f)},
    };
    device->BeginFrame();
    glUseProgram(program);
    glBindVertexArray(vao);
    glDisable(GL_DEPTH_TEST);
    // Some cases expect an alpha of 0, so the shader's output has to land unblended to be read
    // back as it is.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, W, H);
    for (const Case& c : cases) {
        Material m;
        c.set(m);
        // Uniforms outside blocks belong to the program and keep their values between draws. A
        // name this material lacks must therefore be written as zero, or the last case's colour
        // would show through.
        uniforms.Set(m, ownBlock);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::uint8_t rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        const float got[4] = {rgba[0] / 255.f, rgba[1] / 255.f, rgba[2] / 255.f, rgba[3] / 255.f};
        const float want[4] = {c.expected.r, c.expected.g, c.expected.b, c.expected.a};
        // One step of an 8-bit channel is about 0.004, so 0.25 comes back as 64 / 255, or 0.251,
        // well within the tolerance.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 0.01f) << c.what << ", channel " << k;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    GLuint buffers[2] = {ownBlock, frameBlock};
    glDeleteBuffers(2, buffers);
    // The program is still the current one, so GL marks it for deletion and frees it once it is no
    // longer in use.
    glDeleteProgram(program);
}

TEST_F(OffscreenTest, ProgramsWithoutInputsOfTheirOwnHaveNoMaterialUniforms) {
    // The renderer's shared block and samplers are its own business; an int is no parameter.
    const char* fs = R"(
layout(std140) uniform Frame {
    vec4 uShared;
};
uniform sampler2D uTexture;
uniform int uCount;
out vec4 fragColor;
void main() { fragColor = uShared + texture(uTexture, vec2(0.5)) + vec4(float(uCount)); }
)";
    const unsigned program = CompileProgram("none of its own", device->IsEs(), FULL_SCREEN_VS, fs);
    ASSERT_NE(program, 0u);
    MaterialUniforms uniforms;
    // The capture has to exist before Locate runs, as that is the call expected to log the
    // warning.
    LogCapture log;
    uniforms.Locate(program, "none of its own", "Frame");
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "uCount")) << "a uniform no parameter can set is reported";
    EXPECT_TRUE(uniforms.Empty());
    // The program does have a block, but it is the shared one named to Locate, so the index stays
    // at -1 and the size at 0.
    EXPECT_EQ(uniforms.BlockIndex(), -1);
    EXPECT_EQ(uniforms.BlockSize(), 0u);
    glDeleteProgram(program);
}

/*
 * Builds GL programs out of a version prefix and two GLSL bodies, and feeds their uniforms from
 * materials. CompileProgram compiles each stage, links them and yields 0 on failure, leaving no GL
 * objects behind. For a linked program, Locate records a table of the uniforms a material can set,
 * and Set later walks that table, matching parameters by name. The table's locations and offsets
 * belong to the program it was read from, so Locate has to run again for a new program before Set
 * is used with it.
 */
#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Material.h"

namespace engine {

// The version directive has to precede all other code, so this goes ahead of the defines and the
// body. GLSL ES gives fragment shaders no default float precision and sampler2DShadow none in
// either stage; desktop GLSL accepts the statements without effect.
std::string ShaderPrefix(bool es) {
    return std::string(es ? "#version 300 es\n" : "#version 330 core\n") +
           "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
}

namespace {
GLuint CompileStage(GLenum stage, std::string_view label, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, zero-initialised, so that the buffer still reads as an empty string
        // when the driver reports a log length of 0.
        std::vector<char> buffer(static_cast<size_t>(std::max(1, length)));
        glGetShaderInfoLog(s, length, nullptr, buffer.data());
        log = buffer.data();
        Log::Error("Shader \"{}\" ({} stage) does not compile: {}", label, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

unsigned CompileProgram(std::string_view label, bool es, std::string_view vertexBody, std::string_view fragmentBody,
                        std::string* logOut) {
    std::string log;
    const std::string prefix = ShaderPrefix(es);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, label, prefix + std::string(vertexBody), log);
    // The fragment stage is skipped once the vertex stage has failed, so the log holds the message
    // of the first stage that broke.
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, label, prefix + std::string(fragmentBody), log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (logOut) *logOut = log;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached is just flagged for deletion here; GL frees it when the program
    // goes, so the program owns both stages from now on.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> buffer(static_cast<size_t>(std::max(1, length)));
        glGetProgramInfoLog(program, length, nullptr, buffer.data());
        log = buffer.data();
        Log::Error("Shader \"{}\" does not link: {}", label, log);
        glDeleteProgram(program);
        if (logOut) *logOut = log;
        return 0;
    }
    // Clears what an earlier failed attempt may have left in a string the caller reuses.
    if (logOut) logOut->clear();
    return program;
}

namespace {
bool IsSampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D: return true;
        default: return false;
    }
}
}  // namespace

void MaterialUniforms::Locate(unsigned program, std::string_view label, std::string_view sharedBlock) {
    uniforms.clear();
    blockIndex = -1;
    blockSize = 0;
    // A program without the shared block yields GL_INVALID_INDEX, which is also what a block of -1
    // becomes when cast to unsigned. Hence the test for block >= 0 below: without it,
    // default-block uniforms would be taken for shared ones and skipped.
    const GLuint shared = glGetUniformBlockIndex(program, std::string(sharedBlock).c_str());
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> name(static_cast<size_t>(std::max(1, longest)));
    for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
        GLint size = 0, block = -1, offset = 0, stride = 0;
        GLenum type = 0;
        glGetActiveUniform(program, i, longest, nullptr, &size, &type, name.data());
        glGetActiveUniformsiv(program, 1, &i, GL_UNIFORM_BLOCK_INDEX, &block);
        if ((block >= 0 && static_cast<GLuint>(block) == shared) || IsSampler(type)) continue;
        Uniform u;
        u.name = name.data();
        // GL reports an array as one uniform named after its first element: "_Points[0]" with size
        // 256 is stored as "_Points", the name the material uses. The buffer `name` keeps the
        // suffix, which glGetUniformLocation accepts too.
        if (u.name.ends_with("[0]")) {
            u.name.resize(u.name.size() - 3);
            u.array = true;
        }
        if ((type != GL_FLOAT && type != GL_FLOAT_VEC4) || (u.array && type != GL_FLOAT_VEC4)) {
            Log::Warning("Shader \"{}\": uniform {} is of a type no material parameter sets; it is left as it is", label,
                         u.name);
            continue;
        }
        // The first block met in the order of active uniforms becomes the program's own; members
        // of a later one are dropped.
        if (block >= 0 && blockIndex >= 0 && block != blockIndex) {
            Log::Warning("Shader \"{}\": uniform {} is in a second block of the program's own; only one is fed from "
                         "the material", label, u.name);
            continue;
        }
        u.type = type;
        u.size = size;
        if (block >= 0) {
            // Offsets and strides are asked of GL rather than computed, so Set relies on no
            // particular block layout.
            glGetActiveUniformsiv(program, 1, &i, GL_UNIFORM_OFFSET, &offset);
            glGetActiveUniformsiv(program, 1, &i, GL_UNIFORM_ARRAY_STRIDE, &stride);
            u.offset = offset;
            u.stride = stride;
            if (blockIndex < 0) {
                blockIndex = block;
                GLint bytes = 0;
                glGetActiveUniformBlockiv(program, static_cast<GLuint>(block), GL_UNIFORM_BLOCK_DATA_SIZE, &bytes);
                blockSize = static_cast<size_t>(bytes);
            }
        } else {
            u.location = glGetUniformLocation(program, name.data());
        }
        uniforms.push_back(std::move(u));
    }
}

void MaterialUniforms::Set(const Material& material, unsigned blockBuffer) const {
    using Kind = MaterialParameter::Kind;
    static const Vector4 zero(0.f);
    // This binds the general target that glBufferSubData writes through; the indexed binding the
    // program reads from is not touched.
    if (blockIndex >= 0) glBindBuffer(GL_UNIFORM_BUFFER, blockBuffer);
    for (const Uniform& u : uniforms) {
        const Kind kind = u.array ? Kind::VECTOR_ARRAY : u.type == GL_FLOAT ? Kind::FLOAT : Kind::VECTOR;
        const MaterialParameter* p = material.FindParameter(u.name);
        // A parameter of the right name but the wrong kind counts as missing.
        if (p && p->kind != kind) p = nullptr;
        const Vector4* data = &zero;
        size_t n = 1;
        if (kind == Kind::VECTOR_ARRAY) {
            if (!p) continue;
            data = p->array.data();
            // The shorter length wins: 300 vectors for a 256-element array upload 256, while 10
            // vectors upload 10 and leave the other elements with their old values.
            n = std::min(p->array.size(), static_cast<size_t>(u.size));
            if (n == 0) continue;
        } else if (p) {
            data = &p->value;
        }
        // Members of the block kept the location of -1 from Locate, so this test tells the two
        // kinds of storage apart.
        if (u.location >= 0) {
            if (u.type == GL_FLOAT) glUniform1f(u.location, data->x);
            else glUniform4fv(u.location, static_cast<GLsizei>(n), &data->x);
        } else if (!u.array) {
            const size_t bytes = u.type == GL_FLOAT ? sizeof(float) : sizeof(Vector4);
            glBufferSubData(GL_UNIFORM_BUFFER, u.offset, static_cast<GLsizeiptr>(bytes), data);
        } else if (u.stride == static_cast<int>(sizeof(Vector4))) {
            // A stride of 16 bytes means the elements are packed just like the source array, so
            // one upload covers them all.
            glBufferSubData(GL_UNIFORM_BUFFER, u.offset, static_cast<GLsizeiptr>(n * sizeof(Vector4)), data);
        } else {
            // With a wider stride, say 32, element k goes to offset + 32 * k on its own, and the
            // padding between elements is not written.
            for (size_t k = 0; k < n; ++k)
                glBufferSubData(GL_UNIFORM_BUFFER, u.offset + static_cast<GLintptr>(k) * u.stride,
                                static_cast<GLsizeiptr>(sizeof(Vector4)), data + k);
        }
    }
}

}  // namespace engine

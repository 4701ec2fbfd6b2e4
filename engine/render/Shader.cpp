#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Log.h"

namespace engine {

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
    if (logOut) logOut->clear();
    return program;
}

}  // namespace engine

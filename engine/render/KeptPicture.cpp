#include "engine/render/KeptPicture.h"

#include "engine/core/Log.h"

namespace engine {

void KeptPicture::Reserve(size_t bytes) {
    key.reserve(bytes);
    lastKey.reserve(bytes);
}

void KeptPicture::BeginKey() {
    key.clear();
    unkeepable = false;
}

GLenum KeptPicture::DepthFormat(GLint framebuffer) {
    // A window's own framebuffer names its buffers differently from a framebuffer object.
    const GLenum depthAttachment = framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencilAttachment = framebuffer == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    GLint type = GL_NONE, depthBits = 0, stencilBits = 0, stencilType = GL_NONE, componentType = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthAttachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) return 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthAttachment, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthAttachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &componentType);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilAttachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilAttachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    const bool floats = componentType == GL_FLOAT;
    if (stencilBits == 8) return depthBits == 24 ? GL_DEPTH24_STENCIL8 : floats && depthBits == 32 ? GL_DEPTH32F_STENCIL8 : 0;
    if (stencilBits != 0) return 0;
    switch (depthBits) {
        case 16: return GL_DEPTH_COMPONENT16;
        case 24: return GL_DEPTH_COMPONENT24;
        case 32: return floats ? GL_DEPTH_COMPONENT32F : 0;
        default: return 0;
    }
}

void KeptPicture::Make(int w, int h, GLenum format) {
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    const bool stencil = format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              depth);
    width = w;
    height = h;
    depthFormat = format;
}

void KeptPicture::Keep(int w, int h) {
    valid = false;
    if (refused) return;
    GLint picture = 0, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &picture);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    const GLenum format = samples > 0 ? 0 : DepthFormat(picture);
    if (format == 0) return;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!fbo || w != width || h != height || format != depthFormat) Make(w, h, format);
    glDisable(GL_SCISSOR_TEST);  // a copy is cut by the scissor like a draw
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(picture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(picture));
    if (glGetError() != GL_NO_ERROR) {
        Log::Warning("The renderer cannot keep a copy of its picture on this device; a still view is drawn every frame");
        refused = true;
        return;
    }
    valid = true;
}

void KeptPicture::PutBack() {
    GLint picture = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &picture);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(picture));
}

void KeptPicture::EndFrame(bool keptOrPutBack) {
    if (!keptOrPutBack) valid = false;
    lastKey.swap(key);
}

void KeptPicture::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    const GLuint buffers[2] = {color, depth};
    if (color) glDeleteRenderbuffers(2, buffers);
    fbo = color = depth = 0;
    depthFormat = 0;
    width = height = 0;
    valid = false;
}

}  // namespace engine

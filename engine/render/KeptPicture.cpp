/*
 * Copies a finished picture's colour and depth out of the bound draw framebuffer and back by
 * framebuffer blits, and holds the keys that decide when that is allowed. A frame runs BeginKey,
 * the Adds, then CanPutBack or ShouldKeep, then PutBack or Keep, and last EndFrame. Keep reads the
 * source's formats with FormatsOf and has Make build storage on first use or when the size or
 * formats change. The flag `valid` ties the copy to the key that EndFrame stores as the last one.
 */
#include "engine/render/KeptPicture.h"

#include "engine/core/Log.h"

namespace engine {

void KeptPicture::Reserve(size_t bytes) {
    // Both vectors need the room, since EndFrame swaps them and each serves as the key in turn.
    key.reserve(bytes);
    lastKey.reserve(bytes);
}

void KeptPicture::BeginKey() {
    key.clear();
    unkeepable = false;
}

KeptPicture::Formats KeptPicture::FormatsOf(GLint framebuffer, bool es) {
    // A window's own framebuffer names its buffers differently from a framebuffer object.
    const bool own = framebuffer == 0;
    const GLenum colorAttachment = own ? (es ? GL_BACK : GL_BACK_LEFT) : GL_COLOR_ATTACHMENT0;
    const GLenum depthAttachment = own ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencilAttachment = own ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    auto get = [](GLenum attachment, GLenum what) {
        GLint v = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, what, &v);
        return v;
    };
    Formats f;
    glGetIntegerv(GL_SAMPLES, &f.samples);
    // Asking a missing attachment for its sizes is a GL error, so the object type is tested first;
    // the empty result tells Keep to give up for this frame.
    if (get(colorAttachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE ||
        get(depthAttachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE)
        return {};
    const GLint red = get(colorAttachment, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE),
                green = get(colorAttachment, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE),
                blue = get(colorAttachment, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE),
                alpha = get(colorAttachment, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    // Bits 8/8/8 with alpha 8 give GL_RGBA8 and with alpha 0 GL_RGB8; 10/10/10/2 leaves the colour
    // at 0, which means no match.
    if (red == 8 && green == 8 && blue == 8) f.color = alpha == 8 ? GL_RGBA8 : alpha == 0 ? GL_RGB8 : 0;
    const GLint depthBits = get(depthAttachment, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    const bool floats = get(depthAttachment, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_FLOAT;
    const GLint stencilBits = get(stencilAttachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE
                                  ? 0
                                  : get(stencilAttachment, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    // A depth blit needs equal formats, stencil bits included: 24 depth bits with 8 of stencil
    // give GL_DEPTH24_STENCIL8, while 32 depth bits match only when they are floats.
    if (stencilBits == 8) f.depth = depthBits == 24 ? GL_DEPTH24_STENCIL8 : floats && depthBits == 32 ? GL_DEPTH32F_STENCIL8 : 0;
    else if (stencilBits == 0) f.depth = depthBits == 16 ? GL_DEPTH_COMPONENT16 : depthBits == 24 ? GL_DEPTH_COMPONENT24
                                       : floats && depthBits == 32 ? GL_DEPTH_COMPONENT32F : 0;
    if (!f.color || !f.depth) return {};
    return f;
}

bool KeptPicture::Make(int w, int h, const Formats& f) {
    // The GL names are made once; a later call for another size or format only gives the same
    // renderbuffers new storage.
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    // Copies between multisampled buffers need the same number of samples on both sides; the GL
    // may give a buffer more than it was asked for.
    GLint colorSamples = 0, depthSamples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, f.samples, f.color, w, h);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &colorSamples);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, f.samples, f.depth, w, h);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &depthSamples);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    const bool stencil = f.depth == GL_DEPTH24_STENCIL8 || f.depth == GL_DEPTH32F_STENCIL8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              depth);
    width = w;
    height = h;
    formats = f;
    // Asked for 4 samples and given 8, this returns false and Keep refuses the copy.
    return colorSamples == f.samples && depthSamples == f.samples;
}

void KeptPicture::Keep(int w, int h, bool es) {
    // Cleared first, so that every early return below leaves no copy to put back.
    valid = false;
    if (refused) return;
    GLint picture = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &picture);
    const Formats f = FormatsOf(picture, es);
    if (!f.color) return;
    // Errors left by earlier GL calls are drained here, or the check after the blit would blame
    // the copy for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    bool matched = true;
    if (!fbo || w != width || h != height || !(f == formats)) matched = Make(w, h, f);
    if (matched) {
        glDisable(GL_SCISSOR_TEST);  // a copy is cut by the scissor like a draw
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(picture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        // GL_NEAREST is the only filter the GL accepts when depth is copied. The stencil is left
        // out of the copy.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(picture));
    if (!matched || glGetError() != GL_NO_ERROR) {
        Log::Warning("The renderer cannot keep a copy of its picture on this device; a still view is drawn every frame");
        // Set for good, so the warning appears once and not on every still frame.
        refused = true;
        return;
    }
    valid = true;
}

// Call only after CanPutBack said yes: the blit uses the stored size and does not check `valid`.
// The target is already bound for drawing, so only the read side changes before the blit. The
// scissor test stays off afterwards.
void KeptPicture::PutBack() {
    GLint picture = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &picture);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(picture));
}

// With keys A, A, A, B: the first frame draws, the second draws and keeps, the third puts back,
// and the fourth draws, passes false and so drops the copy. After the swap `key` holds older bytes
// until BeginKey clears it.
void KeptPicture::EndFrame(bool keptOrPutBack) {
    if (!keptOrPutBack) valid = false;
    lastKey.swap(key);
}

void KeptPicture::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    const GLuint buffers[2] = {color, depth};
    if (color) glDeleteRenderbuffers(2, buffers);
    // The three names live and die together; a zero `fbo` makes the next Keep build everything
    // again.
    fbo = color = depth = 0;
    formats = {};
    width = height = 0;
    valid = false;
}

}  // namespace engine

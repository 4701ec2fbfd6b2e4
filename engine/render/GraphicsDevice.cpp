#include "engine/render/GraphicsDevice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Raised once for each GL device that is completed, so the first has generation 1. Failed attempts
// and null devices leave it alone.
std::uint32_t generation = 0;
// Not owned: the caller holds the device, and the device's destructor clears this pointer if it
// still refers to it.
GraphicsDevice* currentGl = nullptr;

// The framebuffer objects an off-screen frame is drawn into: a multisampled one when asked,
// resolved into a plain one that is read back.
struct Framebuffers {
    // A name of 0 means the object does not exist. `readFbo` stays 0 without multisampling, and
    // BindForRead decides by that whether a resolve is needed.
    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;
    GLuint readFbo = 0, readColor = 0;
    int samples = 0;

    // Needs the context current. The previous set is freed first, so after a failure that one is
    // gone as well. Names made before a late failure stay recorded here, and the next Free deletes
    // them.
    bool Make(int w, int h, int wantedSamples, std::string& error) {
        Free();
        // Past these limits the framebuffer would only come out incomplete, with no word why.
        GLint maxSize = 0, maxViewport[2] = {0, 0};
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
        const int maxW = std::min(static_cast<int>(maxSize), static_cast<int>(maxViewport[0]));
        const int maxH = std::min(static_cast<int>(maxSize), static_cast<int>(maxViewport[1]));
        // Both limits apply: with renderbuffers up to 16384 and a viewport up to 8192, 8192 is the
        // largest side accepted.
        if (w < 1 || h < 1 || w > maxW || h > maxH) {
            error = "the size " + std::to_string(w) + "x" + std::to_string(h) + " is beyond what this device can render (at most " +
                    std::to_string(maxW) + "x" + std::to_string(maxH) + ")";
            return false;
        }
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(wantedSamples, static_cast<int>(maxSamples));
        // One sample is no multisampling, so it counts as 0 and the resolve framebuffer is
        // skipped. A wish for 8 on a device that allows 4 ends as 4.
        if (samples <= 1) samples = 0;

        glGenFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glGenRenderbuffers(1, &drawColor);
        glBindRenderbuffer(GL_RENDERBUFFER, drawColor);
        // With 0 samples this call gives ordinary storage, so one path serves both cases. Colour
        // and depth must have the same sample count or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor);
        glGenRenderbuffers(1, &drawDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, drawDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the off-screen framebuffer is incomplete";
            return false;
        }
        // The resolve target has no depth buffer because BindForRead copies colour alone.
        if (samples > 0) {
            glGenFramebuffers(1, &readFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, readFbo);
            glGenRenderbuffers(1, &readColor);
            glBindRenderbuffer(GL_RENDERBUFFER, readColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, readColor);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                error = "the off-screen resolve framebuffer is incomplete";
                return false;
            }
        }
        // Setting up the resolve target left that one bound; drawing must start in the other.
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        return true;
    }
    void Free() {
        GLuint fbos[2] = {drawFbo, readFbo};
        GLuint rbs[3] = {drawColor, drawDepth, readColor};
        // `readFbo` is made only after `drawFbo`, so testing the first covers both. Resetting the
        // names to 0 below makes a second call delete nothing.
        if (drawFbo) glDeleteFramebuffers(readFbo ? 2 : 1, fbos);
        for (GLuint rb : rbs)
            if (rb) glDeleteRenderbuffers(1, &rb);
        drawFbo = drawColor = drawDepth = readFbo = readColor = 0;
    }
};

// Keeps a frame size and issues no GL calls. It is registered neither in `currentGl` nor in
// `generation`, so it can exist beside a GL device.
class NullDevice final : public GraphicsDevice {
public:
    NullDevice(int w, int h) {
        kind = BackendKind::NONE;
        width = w;
        height = h;
    }
    bool Resize(int w, int h) override {
        width = w;
        height = h;
        return true;
    }
};

// Draws without a window or any EGL surface: the context has no default framebuffer, so `fb` is
// the only target. Its GL calls need the context current on the calling thread, which
// ReleaseContext and TakeContext pass from one thread to another.
class OffscreenDevice final : public GraphicsDevice {
public:
    // The framebuffers go first, while the context is still current; then the context is let go,
    // as EGL delays destroying one that is in use. After an Init that failed before the context
    // was made, there is nothing to free.
    ~OffscreenDevice() override {
        if (context != EGL_NO_CONTEXT) {
            fb.Free();
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        // The display is left initialised: EGL keeps one per process anyway, and terminating it
        // unloads the driver, which makes the next device slower to start.
        if (currentGl == this) currentGl = nullptr;
    }

    // On failure `error` says why and the object is left partly built; the destructor handles each
    // of those states.
    bool Init(const DeviceDesc& desc, std::string& error) {
        kind = BackendKind::OFFSCREEN;
        es = desc.gles;
        width = desc.width;
        height = desc.height;
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        // The query without a display returns null where EGL has no client extensions, hence the
        // null test before the search.
        if (!ext || std::string_view(ext).find("EGL_MESA_platform_surfaceless") == std::string_view::npos) {
            error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless) on this machine";
            return false;
        }
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            error = fmt::format("EGL surfaceless display cannot start (EGL error 0x{:x})", eglGetError());
            display = EGL_NO_DISPLAY;
            return false;
        }
        // The bound API is a per-thread setting that decides which kind of context
        // eglCreateContext makes, so it has to come first and on the same thread.
        if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            error = es ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL";
            return false;
        }
        // Left out, EGL_SURFACE_TYPE would default to window support and could rule out every
        // config of a surfaceless display; 0 asks for no surface type.
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE,
                                        es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        eglChooseConfig(display, configAttribs, &config, 1, &configCount);
        const EGLint glAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        // If no config matched, the context is requested without one. That is enough here because
        // the framebuffers bring their own colour and depth storage.
        context = eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                   es ? esAttribs : glAttribs);
        if (context == EGL_NO_CONTEXT) {
            error = fmt::format("EGL cannot create a {} context (EGL error 0x{:x})", es ? "GLES 3.0" : "GL 3.3 core",
                                eglGetError());
            return false;
        }
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "EGL cannot make the surfaceless context current";
            return false;
        }
        // Holds the wish, not the count the device allowed, so each Resize asks for it again. A
        // negative value means none here, whereas a window takes it as 4.
        samples = std::max(0, desc.samples);
        return fb.Make(width, height, samples, error);
    }

    /// Lets another thread make the context current (see DeviceCreation).
    void ReleaseContext() { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    // A context can be current on one thread at a time, so this succeeds only after the other
    // thread has called ReleaseContext.
    bool TakeContext() { return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE; }

    // Needed for each frame, since a resolving BindForRead leaves the draw binding on the resolve
    // target.
    void BeginFrame() override { glBindFramebuffer(GL_FRAMEBUFFER, fb.drawFbo); }
    // Pixels cannot be read straight from a multisampled framebuffer, so its colour is first
    // blitted into the plain one. Source and destination rectangles must be equal for such a
    // resolve.
    void BindForRead() override {
        if (fb.readFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fb.drawFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb.readFbo);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fb.readFbo);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fb.drawFbo);
        }
    }
    bool Resize(int w, int h) override {
        if (w <= 0 || h <= 0) return false;
        std::string error;
        width = w;
        height = h;
        if (!fb.Make(w, h, samples, error)) {
            Log::Error("Off-screen resize to {}x{} failed: {}", w, h, error);
            return false;
        }
        return true;
    }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    Framebuffers fb;
    int samples = 0;
};

// Draws into an SDL window's default framebuffer. The window system owns the size, so `width` and
// `height` are read back from SDL instead of taken from the description.
class WindowDevice final : public GraphicsDevice {
public:
    // Undoes Init in reverse: the context before its window, the window before the video
    // subsystem. Each step is tested because Init may have stopped at any point.
    ~WindowDevice() override {
        if (glContext) SDL_GL_DeleteContext(glContext);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (currentGl == this) currentGl = nullptr;
    }

    bool Init(const DeviceDesc& desc, std::string& error) {
        kind = BackendKind::WINDOW;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = fmt::format("cannot open a window ({}); run with --headless, or use --screenshot, which "
                                "renders off-screen", SDL_GetError());
            return false;
        }
        // Set before the driver check below, so that a refusal there still shuts the subsystem
        // down.
        videoStarted = true;
        // With no display SDL falls back to drivers that show nothing; a window nobody can see
        // is worse than a clear refusal.
        std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            error = fmt::format("cannot open a window: no display (only SDL's \"{}\" video driver is available); run "
                                "with --headless, or use --screenshot, which renders off-screen", driver);
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so later changes
        // would not reach this device.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        const int samples = desc.samples < 0 ? 4 : desc.samples;
        if (samples > 1) {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        }
        window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                  desc.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window && samples > 1) {
            // Some drivers refuse multisampled windows; a plain one still plays.
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
            window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                      desc.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        }
        if (!window) {
            error = fmt::format("cannot open a window ({}); run with --headless, or use --screenshot, which "
                                "renders off-screen", SDL_GetError());
            return false;
        }
        glContext = SDL_GL_CreateContext(window);
        if (!glContext) {
            error = fmt::format("cannot create a GL 3.3 core context for the window ({}); run with --headless",
                                SDL_GetError());
            return false;
        }
        // True only when sync was asked for and the driver accepted it. In the other cases Present
        // paces the frames itself.
        vsync = desc.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!desc.vsync) SDL_GL_SetSwapInterval(0);
        // In pixels, which can exceed the window's size: a 540x960 window on a display scaled by 2
        // may have 1080x1920.
        SDL_GL_GetDrawableSize(window, &width, &height);
        lastPresent = std::chrono::steady_clock::now();
        return true;
    }

    // The size is read again each frame because the user can resize the window or move it to a
    // display with another scale.
    void BeginFrame() override {
        SDL_GL_GetDrawableSize(window, &width, &height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void BindForRead() override { glBindFramebuffer(GL_READ_FRAMEBUFFER, 0); }
    void Present() override {
        SDL_GL_SwapWindow(window);
        if (!vsync) {
            // No vertical sync from the driver: hold the frame rate at 60 ourselves.
            constexpr auto FRAME = std::chrono::microseconds(16667);
            auto next = lastPresent + FRAME;
            auto now = std::chrono::steady_clock::now();
            if (now < next) std::this_thread::sleep_for(next - now);
            // If the last frame counted at 0 ms and this one is done at 10, it sleeps to 16.667
            // and counts from there, so oversleeping does not add up. One done at 30 ms counts
            // from 30, so a slow frame is not followed by a rush to catch up.
            lastPresent = std::max(next, now);
        }
    }

private:
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool videoStarted = false;
    bool vsync = false;
    std::chrono::steady_clock::time_point lastPresent;
};
}  // namespace

// Matches anywhere in the name and in any case, so "llvmpipe (LLVM)" and "SwiftShader Device" both
// count.
bool IsCpuRenderer(std::string_view glRenderer) {
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swiftshader", "software"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

// Needs the device's context current: without one GL returns no name, and the renderer then counts
// as not being a CPU one.
void GraphicsDevice::NoteRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    cpuRenderer = name && IsCpuRenderer(name);
}

std::uint32_t GraphicsDevice::Generation() { return generation; }
GraphicsDevice* GraphicsDevice::CurrentGl() { return currentGl; }

// Returns null with `error` set on failure. Null devices are handed out before the check for an
// existing GL device, so that limit does not touch them.
std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(const DeviceDesc& desc, std::string& error) {
    if (desc.width <= 0 || desc.height <= 0) {
        error = fmt::format("invalid frame size {}x{}", desc.width, desc.height);
        return nullptr;
    }
    if (desc.kind == BackendKind::NONE) return std::make_unique<NullDevice>(desc.width, desc.height);
    if (currentGl) {
        error = "a GL device already exists; destroy it before creating another";
        return nullptr;
    }
    if (desc.kind == BackendKind::OFFSCREEN) {
        auto d = std::make_unique<OffscreenDevice>();
        // A failed device is destroyed on return, before it was registered, so `currentGl` and
        // `generation` are unchanged.
        if (!d->Init(desc, error)) return nullptr;
        d->NoteRenderer();
        currentGl = d.get();
        ++generation;
        return d;
    }
    if (desc.gles) {
        error = "an OpenGL ES context is only offered off-screen";
        return nullptr;
    }
    auto d = std::make_unique<WindowDevice>();
    if (!d->Init(desc, error)) return nullptr;
    d->NoteRenderer();
    currentGl = d.get();
    ++generation;
    return d;
}

// Starts the worker only for an off-screen device that Create would not refuse at once; other
// requests wait for Finish, which goes through Create and reports its errors. The worker's results
// need no lock, because they are read only after the join.
DeviceCreation::DeviceCreation(const DeviceDesc& d) : desc(d) {
    if (desc.kind != BackendKind::OFFSCREEN || desc.width <= 0 || desc.height <= 0 || currentGl) return;
    worker = std::thread([this] {
        const auto begin = std::chrono::steady_clock::now();
        auto device = std::make_unique<OffscreenDevice>();
        const bool ok = device->Init(desc, workerError);
        // Must happen on this thread: a context still current here could not be taken by the
        // thread that calls Finish. If Init failed, the device is destroyed here instead, where
        // its context is current.
        if (ok) device->ReleaseContext();
        makingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (ok) made = std::move(device);
    });
}

DeviceCreation::~DeviceCreation() {
    // Destroying a std::thread that is still joinable ends the program.
    if (worker.joinable()) worker.join();
    // Its framebuffers are freed through its context, which must be current for that.
    if (made) static_cast<OffscreenDevice&>(*made).TakeContext();
}

// Call it on the thread that will draw, as the context becomes current there. Without a worker the
// device is made here, and `makingMs` then measures that.
std::unique_ptr<GraphicsDevice> DeviceCreation::Finish(std::string& error) {
    if (!worker.joinable()) {
        const auto begin = std::chrono::steady_clock::now();
        auto device = GraphicsDevice::Create(desc, error);
        makingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        return device;
    }
    worker.join();
    if (!made) {
        error = workerError;
        return nullptr;
    }
    if (currentGl) {
        error = "a GL device already exists; destroy it before creating another";
        return nullptr;
    }
    // The cast holds because the worker is the only one to fill `made`, and it makes an
    // OffscreenDevice.
    if (!static_cast<OffscreenDevice&>(*made).TakeContext()) {
        error = "EGL cannot make the surfaceless context current";
        return nullptr;
    }
    made->NoteRenderer();
    // Registration waits until here, so the worker changes neither `currentGl` nor `generation`
    // for the device it made.
    currentGl = made.get();
    ++generation;
    // A member is not moved on return by itself. The move leaves `made` null, so the destructor
    // has no context to take back.
    return std::move(made);
}

}  // namespace engine

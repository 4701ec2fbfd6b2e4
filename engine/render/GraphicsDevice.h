#pragma once
// Where the frame goes: an SDL2 window, an off-screen EGL surface (no display server needed;
// Mesa's llvmpipe renders on the CPU) or nowhere (the null back end, for headless runs without
// screenshots). A device owns the GL context and the framebuffer the renderer draws into.
//
// Only one GL device exists at a time. GPU objects made for one device (meshes, textures) notice
// a newer device through `Generation()` and are made again, so tests may create several in turn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

/// True for the GL renderer names of rasterisers that run on the CPU (Mesa's llvmpipe and
/// softpipe, SwiftShader, generic software renderers).
bool IsCpuRenderer(std::string_view glRenderer);

enum class BackendKind {
    NONE,       // draws nothing; ReadPixels fails
    OFFSCREEN,  // EGL surfaceless context rendering into a framebuffer object
    WINDOW,     // SDL2 window with a GL context
};

/// What to create. Sizes are in pixels.
struct DeviceDesc {
    BackendKind kind = BackendKind::WINDOW;
    int width = 540;
    int height = 960;
    std::string title = "Tether Race";
    bool vsync = true;          // window: swap interval 1, else a 60 fps frame limiter
    // Multisampling: 0 or 1 off; -1 the back end's choice: 4 in a window, off off-screen (there
    // Mesa's CPU rasteriser would shade and store every sample: the frame costs about twice).
    int samples = -1;
    bool gles = false;          // off-screen only: an OpenGL ES 3.0 context instead of GL 3.3 core
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    /// Creates the device. Null with a message in `error` (never a crash) when the back end
    /// cannot start, e.g. a window without a display.
    static std::unique_ptr<GraphicsDevice> Create(const DeviceDesc& desc, std::string& error);

    BackendKind Kind() const { return kind; }
    /// True when a GL context is current and drawing happens.
    bool HasGl() const { return kind != BackendKind::NONE; }
    /// True when the context speaks OpenGL ES (shaders get the ES version line).
    bool IsEs() const { return es; }
    /// True when the pixels are drawn on the CPU (an off-screen device on a machine without a
    /// GPU, or a window on one): the renderer then hands over the frame in parts, so that the
    /// rasteriser's threads start on the first part while the rest is still being set up.
    bool RendersOnCpu() const { return cpuRenderer; }
    int Width() const { return width; }
    int Height() const { return height; }

    /// Binds the framebuffer to draw the frame into (after picking up a resized window).
    virtual void BeginFrame() {}
    /// Makes the drawn frame readable (resolves multisampling) and binds it for reading.
    virtual void BindForRead() {}
    /// Shows the frame (window: swap and frame limit; others: nothing).
    virtual void Present() {}
    /// Off-screen: changes the framebuffer size. False where the size follows the window.
    virtual bool Resize(int /*w*/, int /*h*/) { return false; }

    /// Grows each time a GL device is created; 0 when none ever was.
    static std::uint32_t Generation();
    /// The live GL device, or null.
    static GraphicsDevice* CurrentGl();

protected:
    friend class DeviceCreation;
    /// Reads the current context's renderer name (after the context is made).
    void NoteRenderer();

    BackendKind kind = BackendKind::NONE;
    bool es = false;
    bool cpuRenderer = false;
    int width = 0;
    int height = 0;
};

/// A device made while the caller gets on with other work: loading the GL driver and making a
/// context take tens of milliseconds, about as long as reading the content pack. An off-screen
/// device is made on a thread of its own from construction on; a window (which belongs to the
/// thread that pumps its events) and the null device are made by Finish() on the calling thread.
/// Until Finish() no device exists: GraphicsDevice::CurrentGl() stays null, so the caller must
/// make no GL call meanwhile.
class DeviceCreation {
public:
    explicit DeviceCreation(const DeviceDesc& desc);
    ~DeviceCreation();  // waits for the thread; a device Finish() did not take is destroyed
    DeviceCreation(const DeviceCreation&) = delete;
    DeviceCreation& operator=(const DeviceCreation&) = delete;

    /// The device, its context current on the calling thread; null with a message in `error`, as
    /// GraphicsDevice::Create. Call once.
    std::unique_ptr<GraphicsDevice> Finish(std::string& error);
    /// How long making the device took (ms), on whichever thread made it; after Finish().
    double MakingMs() const { return makingMs; }

private:
    DeviceDesc desc;
    std::thread worker;
    std::unique_ptr<GraphicsDevice> made;  // by the worker
    std::string workerError;
    double makingMs = 0.0;
};

}  // namespace engine

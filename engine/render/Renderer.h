#pragma once
// The renderer: a scene system that draws the scene's main camera view each frame (in the
// frame's render step) into a graphics device, and reads the picture back for screenshots.
//
// Each frame: collect the drawables of active objects and drop the meshes outside the view ->
// shadow map from the first light, fitted to the visible course, the still casters cached and
// the moving ones drawn over them -> opaque meshes instanced by mesh and program, front to back
// -> sky gradient where they left the picture empty (only the rows of it that reach above the
// horizon; below, the clear gives the horizon colour) -> blended meshes far to near -> particles,
// lines and text as camera-facing quads from one streamed buffer. A view that keeps still (a menu
// over the course) draws its meshes twice and then puts back a copy of them (see KeptPicture),
// drawing only the quads over it. Buffers are sized during the first frames and reused; a steady
// frame allocates nothing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

class Camera;

/// Something drawn over the 3D picture in the frame's render step (the user interface): after
/// the scene, before a requested screenshot is taken and the frame is presented.
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    /// Draws into the framebuffer the device has bound for the frame.
    virtual void DrawOverlay(GraphicsDevice& device) = 0;

    /// Called by Renderer::PreparePrograms: from then on the overlay draws with programs that are
    /// ready (one that does everything, built in the first picture) and leaves each program of its
    /// own that it comes to need to the renderer's queue, which makes it ready with
    /// PrepareNextProgram before a later picture.
    virtual void QueuePrograms() {}
    /// Programs the overlay has asked for since QueuePrograms that are not ready yet.
    virtual int ProgramsLeft() const { return 0; }
    /// Makes the first of them ready by drawing with it once, out of sight (the picture drawn
    /// next wipes what it left).
    virtual void PrepareNextProgram(GraphicsDevice& device) { (void)device; }
};

struct RenderStats {
    int drawCalls = 0;     // all GL draws of the last frame, shadow pass and sky included
    int shadowDraws = 0;   // of which in the shadow pass
    int meshes = 0;        // mesh renderers drawn
    int culled = 0;        // mesh renderers left out of the picture: wholly outside the view
    int sprites = 0;       // particles, line segments and glyphs drawn
    int triangles = 0;
    int ownShadowOnly = 0; // shadow receivers no other caster reached, drawn without a map lookup
    int coarser = 0;       // meshes drawn with a coarser version (small on screen)
    int flushes = 0;       // parts of the picture handed to the rasteriser before the frame's end
    int skyRows = 0;       // rows of the sky's gradient drawn (below the horizon it is the clear)
    int programsBuilt = 0; // programs a draw of the frame had to wait for (after PreparePrograms: only
                           // in the first picture, which builds what it shows, and in none when
                           // the view is held back until they are ready: see FadeInWhenReady)
    int programsPrepared = 0;  // programs made ready ahead of need before the frame (see PreparePrograms)
    bool heldBack = false; // the view waited for its programs: the picture was the backdrop alone
    float veil = 0.f;      // how much of the view the backdrop's colour still hid (fading in)
    long frames = 0;       // frames rendered (or skipped on the null device)
    bool shadowMapDrawn = false;  // false when shadows were off or the last map still held
    bool stillShadowsDrawn = false;  // the cached map of the casters that kept still was redrawn
    bool pictureReused = false;  // nothing the meshes' picture is drawn from changed: the copy kept
                                 // of it was put back instead of drawing them (draw calls are the
                                 // sprites'; meshes, triangles and sky rows those of the picture)
};

class Renderer : public SceneSystem {
public:
    /// A shadow caster that stayed the same for this many frames is drawn into the cached map of
    /// still casters; until then (and from the frame it changes) it is redrawn every frame.
    static constexpr int SETTLE_FRAMES = 30;
    /// On a CPU rasteriser the meshes are flushed to it whenever about this many triangles have
    /// been drawn since the last flush: its threads fill the first part's pixels while the main
    /// thread shades the vertices of the next (otherwise the two take turns).
    static constexpr int SUBMIT_TRIANGLES = 2000;
    /// Programs PreparePrograms queued that are made ready before each picture after the first:
    /// on a CPU rasteriser each costs tens of milliseconds.
    static constexpr int LATER_PROGRAMS_PER_PICTURE = 1;
    /// Pictures a view held back by FadeInWhenReady takes to fade in once its programs are ready.
    static constexpr int FADE_IN_PICTURES = 20;

    /// Draws `scene` into `device`; both must outlive the renderer. The renderer adds itself to
    /// the scene's systems and removes itself when destroyed.
    Renderer(Scene& scene, GraphicsDevice& device);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The frame's render step: draws the main camera's view, takes a requested screenshot,
    /// presents.
    void OnRender() override;

    /// Draws one picture from `camera` (null: the scene's main camera; with none, only the
    /// default sky). False on the null device or when the shaders could not be built.
    bool Render(Camera* camera = nullptr);

    /// Makes every program the scene can draw with ready ahead of need, so that no frame after
    /// the first waits for the GL to make a program's code when something is first seen (a CPU
    /// rasteriser makes it on first use, tens of milliseconds a program). The first picture
    /// builds what it shows, and no more; the others are made ready LATER_PROGRAMS_PER_PICTURE
    /// at a time before each picture after it, each drawn once as a speck in the state the frame
    /// draws it in. Call once the scene holds its camera, light and meshes: the variants follow
    /// from the main camera's fog, the first light's shadows and the materials of the scene's
    /// mesh renderers (double-sided, translucent, rope). `templates` are objects kept outside
    /// the scene whose copies come later (the sections a level adds as the race goes on, and the
    /// templates their components copy): what their mesh renderers need, active or not, is
    /// queued after the scene's. A picture that needs one of them before its turn builds it on
    /// the spot (counted in RenderStats::programsBuilt). Returns the number of programs queued;
    /// 0 on the null device.
    int PreparePrograms(std::span<const SceneObject* const> templates = {});
    /// Programs PreparePrograms left for the pictures after the first that are not ready yet,
    /// the overlays' included (see RenderOverlay::QueuePrograms).
    int ProgramsLeftToPrepare() const;
    /// For a first picture that must come at once (the main menu, drawn over the course): the
    /// pictures from the next one on show the backdrop alone (the colour the clear gives the
    /// horizon) until every program their view draws with is ready: the first of them builds
    /// nothing, each after it makes one of those programs ready (a CPU rasteriser takes tens of
    /// milliseconds a program). Then the view fades in from the backdrop over FADE_IN_PICTURES
    /// pictures, and the programs PreparePrograms queued for later are made ready as before.
    /// Overlays are drawn over the backdrop as over the view. Call after PreparePrograms;
    /// nothing on the null device.
    void FadeInWhenReady();
    /// True from FadeInWhenReady until the view has faded in.
    bool FadingIn() const;
    /// For a race about to begin while the view is still held back or fading in: the next picture
    /// makes ready at once every program the view draws with and every one PreparePrograms queued
    /// for the scene and its templates (one long picture: no frame of the race after it waits for
    /// a program), and shows the view without fading it in. Nothing otherwise.
    void ShowViewNow();

    /// The last drawn picture as RGBA bytes, rows from the top. False (with an error logged) on
    /// the null device.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// ReadPixels written as a PNG file. False with an error logged when it cannot be written.
    bool WritePng(const std::string& path);
    /// Writes a PNG of the next frame the render step draws (before it is presented).
    void RequestScreenshot(std::string path);
    /// The path of a requested screenshot not yet taken, or empty.
    const std::string& PendingScreenshot() const { return screenshotPath; }

    const RenderStats& Stats() const { return stats; }
    GraphicsDevice& Device() const { return device; }
    /// False when the device has GL but the renderer's programs did not build.
    bool Ready() const;

    /// Shadows can be switched off as a whole (low-end devices, benchmarks).
    void SetShadowsEnabled(bool on) { shadowsEnabled = on; }
    /// Triangles between flushes (0: the frame goes to the GL in one piece). Above 0, the meshes
    /// that skip the shadow-map lookup are also drawn before the moving casters go into the map,
    /// so the rasteriser's threads have pixels to fill meanwhile. The default is SUBMIT_TRIANGLES
    /// on a device that renders on the CPU and 0 elsewhere, where a GPU driver queues the work
    /// anyway and a tiled mobile GPU may pay for each flush and each switch of framebuffer.
    void SetSubmitTriangles(int triangles) { submitTriangles = std::max(0, triangles); }
    int SubmitTriangles() const { return submitTriangles; }

    /// Overlays draw in the order added, each render step (not owned; remove before destroying).
    void AddOverlay(RenderOverlay* overlay) { overlays.push_back(overlay); }
    void RemoveOverlay(RenderOverlay* overlay) { std::erase(overlays, overlay); }

private:
    std::vector<RenderOverlay*> overlays;
    struct Impl;
    Scene& scene;
    GraphicsDevice& device;
    std::unique_ptr<Impl> impl;
    RenderStats stats;
    std::string screenshotPath;
    bool shadowsEnabled = true;
    int submitTriangles = 0;
};

}  // namespace engine

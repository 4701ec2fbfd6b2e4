#pragma once
// Draws every canvas of a scene over the 3D picture: root canvases in ascending sort order, each
// canvas's graphics in hierarchy order, all quads and glyphs in one streamed vertex buffer,
// drawn in batches of consecutive quads that share a texture. Buffers grow during the first
// frames and are reused; a steady frame allocates nothing.
//
// With a Renderer the UI draws as its overlay (so screenshots include it and it lands before the
// frame is presented); without one it draws in the frame's render step into the live GL device.
// Either way it draws into whatever framebuffer is bound (window or off-screen).
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class UiRenderer : public SceneSystem, public RenderOverlay {
public:
    /// `scene` (and `renderer` when given) must outlive this object.
    explicit UiRenderer(Scene& scene, Renderer* renderer = nullptr);
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Without a renderer: draws into GraphicsDevice::CurrentGl(), if any.
    void OnRender() override;
    void DrawOverlay(GraphicsDevice& device) override { Draw(device); }
    /// From now on a batch whose own program is not ready yet is drawn with the one that does
    /// everything (the same picture, slower pixels) and its program is left to the renderer's
    /// queue: the first picture builds one program instead of a program per kind of batch.
    void QueuePrograms() override { queuePrograms = true; }
    int ProgramsLeft() const override { return static_cast<int>(waiting.size()); }
    void PrepareNextProgram(GraphicsDevice& device) override;

    /// Lays out and collects the frame's quads for a screen of `screenPixels` (no GL needed).
    void BuildMesh(Vector2 screenPixels);
    /// BuildMesh for the device's size, then draws. False without GL or when the program failed.
    bool Draw(GraphicsDevice& device);

    const UiMeshBuilder& Mesh() const { return mesh; }
    /// GL draw calls of the last Draw.
    int DrawCalls() const { return drawCalls; }

private:
    struct Gl;
    Scene& scene;
    Renderer* renderer;
    UiMeshBuilder mesh;
    std::vector<Canvas*> canvases;  // reused each frame
    std::unique_ptr<Gl> glState;  // GL objects, made on the first draw
    int drawCalls = 0;
    bool queuePrograms = false;  // see QueuePrograms
    std::vector<int> waiting;    // programs batches asked for that the queue has not made ready yet
};

}  // namespace engine::ui

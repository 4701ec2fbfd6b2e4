// Back ends: what each gives when it cannot draw, and shaders that must build everywhere.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"

using namespace engine;

// Asks for devices of each kind, checks what a refusal says, and compiles the engine's shaders on
// a real context. A device comes either straight from GraphicsDevice::Create or from a
// DeviceCreation that is finished later. Since only one GL device may exist at a time, each test
// must let go of its own before another can be made. Tests that need off-screen rendering skip
// themselves where it cannot be had, so a run without EGL covers much less. The null back end
// needs no GL: frames still count, while pictures are refused with a logged error.
TEST(NullDevice, FramesRunAndPicturesAreRefusedWithAMessage) {
    render_test::RegisterOnce();
    DeviceDesc desc;
    desc.kind = BackendKind::NONE;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_FALSE(device->HasGl());
    Scene scene;
    Renderer renderer(scene, *device);
    scene.CreateObject("Camera")->AddComponent<Camera>();
    LogCapture log;
    renderer.RequestScreenshot("/tmp/never.png");
    scene.Frame(1.f / 60.f);
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(renderer.Stats().frames, 2);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "/tmp/never.png"));
    // Filled with values that a failed read must replace: the buffer has to come back empty and
    // the width 0, which would not show if they had started that way.
    std::vector<std::uint8_t> rgba(16, 7);
    int w = -1, h = -1;
    EXPECT_FALSE(renderer.ReadPixels(rgba, w, h));
    EXPECT_TRUE(rgba.empty());
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "null back end"));
}

// The empty name covers a driver that reports nothing: it counts as a GPU.
TEST(DeviceCreation, RenderersOnTheCpuAreToldFromGpus) {
    struct Case {
        const char* name;
        bool cpu;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},  // LLVM alone is no sign
        {"Mali-G78", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsCpuRenderer(c.name), c.cpu) << c.name;
}

TEST(DeviceCreation, BadRequestsGiveAnErrorNotADevice) {
    struct Case {
        BackendKind kind;
        int w, h;
        bool gles;
        const char* fragment;
    };
    // The size is checked even for the null back end, which draws nothing. The window request has
    // a valid size, so what is refused there is GLES, which is offered off-screen only.
    const Case cases[] = {
        {BackendKind::OFFSCREEN, 0, 100, false, "size"},
        {BackendKind::NONE, 100, -1, false, "size"},
        {BackendKind::WINDOW, 100, 100, true, "off-screen"},
    };
    for (const Case& c : cases) {
        DeviceDesc desc;
        desc.kind = c.kind;
        desc.width = c.w;
        desc.height = c.h;
        desc.gles = c.gles;
        std::string error;
        EXPECT_EQ(GraphicsDevice::Create(desc, error), nullptr);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The same refusal when the device is made while the caller does other work.
        std::string later;
        engine::DeviceCreation making(desc);
        EXPECT_EQ(making.Finish(later), nullptr);
        // Both ways must give the very same text, so a caller can report either one alike.
        EXPECT_EQ(later, error);
    }
}

// Made on a thread of its own while the caller loads the game, an off-screen device is the
// caller's only once finished: current on the caller's thread and drawing there.
TEST(DeviceCreation, AnOffScreenDeviceMadeAsideDrawsOnTheThreadThatFinishesIt) {
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 8;
    // Read before the making starts, so that the single step up checked below covers the whole
    // creation.
    const std::uint32_t generation = GraphicsDevice::Generation();
    engine::DeviceCreation making(desc);
    EXPECT_EQ(GraphicsDevice::CurrentGl(), nullptr) << "no device is there before it is finished";
    std::string error;
    auto device = making.Finish(error);
    if (!device) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
    EXPECT_EQ(GraphicsDevice::CurrentGl(), device.get());
    EXPECT_EQ(GraphicsDevice::Generation(), generation + 1);
    EXPECT_EQ(device->RendersOnCpu(), IsCpuRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    device->BeginFrame();
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture has to be bound for reading before glReadPixels, which takes its pixels from the
    // current read framebuffer.
    device->BindForRead();
    std::uint8_t px[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    // GL keeps an error flag until it is asked for, so this one check also covers the clear and
    // the read above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DeviceCreation, ADeviceMadeAsideAndNeverTakenGoesWithItsMaker) {
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 8;
    { engine::DeviceCreation unused(desc); }
    // Leaving the block destroyed the maker without Finish. Had its device stayed registered, the
    // Create below would be refused as a second one.
    EXPECT_EQ(GraphicsDevice::CurrentGl(), nullptr);
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
    EXPECT_EQ(GraphicsDevice::CurrentGl(), device.get()) << "nothing of the first is left in the way";
}

TEST(DeviceCreation, WindowWithoutADisplaySuggestsHeadless) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display, hence the look at the first character
    // as well.
    if ((display && *display) || (wayland && *wayland)) GTEST_SKIP() << "a display is available here";
    DeviceDesc desc;
    desc.kind = BackendKind::WINDOW;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (device) GTEST_SKIP() << "a window opened without DISPLAY (offscreen video driver?)";
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST(DeviceCreation, OnlyOneGlDeviceAtATime) {
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 16;
    std::string error;
    auto first = GraphicsDevice::Create(desc, error);
    if (!first) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
    EXPECT_EQ(GraphicsDevice::CurrentGl(), first.get());
    // The refusal must leave the first device alone and overwrite error, which the next check
    // reads. Only the reset further down frees the place for another.
    EXPECT_EQ(GraphicsDevice::Create(desc, error), nullptr);
    EXPECT_NE(error.find("already"), std::string::npos);
    first.reset();
    EXPECT_EQ(GraphicsDevice::CurrentGl(), nullptr);
    auto second = GraphicsDevice::Create(desc, error);
    EXPECT_NE(second, nullptr) << error;
}

TEST(Shaders, EveryProgramBuildsAsGlslEs300) {
    // The phone target: an OpenGL ES 3.0 context compiles the very same sources.
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 32;
    desc.gles = true;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) GTEST_SKIP() << "no EGL GLES 3.0 context here: " << error;
    EXPECT_TRUE(device->IsEs());
    struct Pair {
        const char* label;
        // A std::string, unlike the other fields, because some defines are put together at run
        // time, as by SkyDefines.
        std::string defines;
        const char* vs;
        const char* fs;
    };
    const Pair programs[] = {
        {"depth", "", shaders::DEPTH_VS, shaders::DEPTH_FS},
        {"sprite (glyphs)", "", shaders::SPRITE_VS, shaders::SPRITE_FS},
        {"sprite (disc)", "#define SPRITE_DISC 1\n", shaders::SPRITE_VS, shaders::SPRITE_FS},
        {"sprite (plain)", "#define SPRITE_PLAIN 1\n", shaders::SPRITE_VS, shaders::SPRITE_FS},
        {"sky", shaders::SkyDefines(), shaders::SKY_VS, shaders::SKY_FS},
        {"veil", "", shaders::VEIL_VS, shaders::VEIL_FS},
    };
    for (const Pair& p : programs) {
        std::string log;
        // The defines go first because the preprocessor only sees those above the code that tests
        // them, and both stages get the same ones so that their interfaces match.
        unsigned id = CompileProgram(p.label, true, p.defines + shaders::FRAME_BLOCK + p.vs,
                                     p.defines + shaders::FRAME_BLOCK + p.fs, &log);
        EXPECT_NE(id, 0u) << p.label << ": " << log;
    }
    // Every variant of the mesh programs: shadows (one or four lookups), fog, double-sided,
    // opaque, for the standard and the rope vertex stages.
    for (int v = 0; v < 32; ++v) {
        // Each bit of v is one switch: v = 5 gives shadows and fog. Combinations such as soft
        // without shadows (v = 2) are built too, which makes 32 * 2 = 64 programs with the two
        // vertex stages.
        const bool shadows = v & 1, soft = v & 2, fog = v & 4, doubleSided = v & 8, opaque = v & 16;
        const std::string defines = shaders::StandardDefines(shadows, soft, fog, doubleSided, opaque);
        for (const char* vertex : {shaders::STANDARD_VS, shaders::ROPE_VS}) {
            std::string log;
            unsigned id = CompileProgram("mesh", true, defines + shaders::FRAME_BLOCK + shaders::SHADE_VS + vertex,
                                         defines + shaders::FRAME_BLOCK + shaders::STANDARD_FS, &log);
            EXPECT_NE(id, 0u) << defines << (vertex == shaders::ROPE_VS ? "rope" : "standard") << ": " << log;
        }
    }
    // And the renderer draws with them.
    render_test::RegisterOnce();
    Scene scene;
    // Declared after the device and the scene, so it is destroyed before them, while the GL
    // context is still there.
    Renderer renderer(scene, *device);
    SceneObject* cam = scene.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -4});
    cam->AddComponent<Camera>();
    Mesh box = render_test::MakeMesh(PrimitiveShape::BOX);
    Material red;
    red.color = Color(1, 0, 0);
    // Unlit, so the sun and shadows added below cannot change the red that is looked for at the
    // centre.
    red.shading = Shading::UNLIT;
    auto* r = scene.CreateObject("Box")->AddComponent<MeshRenderer>();
    // The component is given bare pointers, so the mesh and the material must stay alive for as
    // long as frames are rendered.
    r->mesh = &box;
    r->SetSharedMaterial(&red);
    // A sun and a lit floor take the shadow path (GLES 3.0 has no border colour for the map).
    scene.CreateObject("Sun")->AddComponent<Light>();
    Mesh plane = render_test::MakeMesh(PrimitiveShape::PLANE, {10, 1, 10});
    Material floor;
    SceneObject* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    auto* g = ground->AddComponent<MeshRenderer>();
    g->mesh = &plane;
    g->SetSharedMaterial(&floor);
    ASSERT_TRUE(renderer.Render());
    // Proves that the shadow path really ran; a picture with a red centre alone would not show it.
    EXPECT_GT(renderer.Stats().shadowDraws, 0);
    render_test::Picture p;
    ASSERT_TRUE(renderer.ReadPixels(p.rgba, p.width, p.height));
    EXPECT_TRUE(render_test::IsReddish(p.Centre()));
}

TEST(Shaders, ACompileErrorIsLoggedWithTheInfoLog) {
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 16;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
    LogCapture log;
    std::string info;
    // Only the vertex stage is wrong, by one undeclared name. The fragment stage is valid, so the
    // messages checked below must come from the vertex stage.
    unsigned id = CompileProgram("broken", false, "void main() { gl_Position = vec4(undefinedThing); }",
                                 "out vec4 c; void main() { c = vec4(1.0); }", &info);
    EXPECT_EQ(id, 0u);
    EXPECT_FALSE(info.empty());
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "broken"));
    // The log must carry both the program's label and the compiler's own text, so that a reader
    // learns which program failed and why.
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "undefinedThing"));
}

TEST(DeviceCreation, ASizeBeyondTheDevicesLimitsIsNamedWithTheLimit) {
    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = desc.height = 64;
    std::string error;
    // The device made here is a temporary that is gone once the condition has been evaluated. Kept
    // in a variable, it would make the next Create fail for being a second device instead of for
    // its size.
    if (!GraphicsDevice::Create(desc, error)) GTEST_SKIP() << "no off-screen rendering here: " << error;
    // 1 << 20 is 1048576 pixels wide, while the height stays at a size that has just worked, so
    // the width alone is at fault.
    desc.width = 1 << 20;
    EXPECT_EQ(GraphicsDevice::Create(desc, error), nullptr);
    // The text is matched only up to the number, because the limit differs between devices.
    EXPECT_NE(error.find("is beyond what this device can render (at most "), std::string::npos) << error;
}

// The gallery draws a section off-screen into a PNG that shows something (not one flat colour).
#include <gtest/gtest.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <set>
#include <sstream>

#include "ToolsTestSupport.h"
#include "engine/render/GraphicsDevice.h"
#include "game/Registration.h"
#include "support/TempFolder.h"
#include "tools/Gallery.h"

namespace {

TEST(Gallery, RendersOneSectionToAPictureThatIsNotBlank) {
    RegisterContentTypes();
    {
        std::string error;
        engine::DeviceDesc probe;
        probe.kind = engine::BackendKind::OFFSCREEN;
        probe.width = probe.height = 8;
        if (!engine::GraphicsDevice::Create(probe, error)) GTEST_SKIP() << "no off-screen rendering here: " << error;
    }
    const tr::test::TempFolder dir("tr-gallery");
    engine::AssetDatabase db(toolstest::AssetsRoot());
    tools::GalleryOptions options;
    options.width = 90;
    options.height = 160;
    options.only = "sections/meadow.json";
    std::vector<std::string> written;
    std::ostringstream log;
    ASSERT_TRUE(tools::RenderGallery(db, dir.path.string(), options, written, log)) << log.str();
    ASSERT_EQ(written.size(), 2u) << "the plan and the player's view";
    for (const std::string& file : written) {
        SCOPED_TRACE(file);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 90);
        EXPECT_EQ(h, 160);
        std::set<unsigned> colours;
        for (int i = 0; i < w * h; ++i)
            colours.insert(pixels[4 * i] >> 4 | (pixels[4 * i + 1] >> 4) << 4 | (pixels[4 * i + 2] >> 4) << 8);
        stbi_image_free(pixels);
        // Ground, grass, kerbs, sockets, racers: many colours, far from a cleared frame.
        EXPECT_GT(colours.size(), 20u);
    }
}

// A broken pack: the gallery names the file at fault and why, not only that something failed.
TEST(Gallery, ABrokenPackNamesTheFileAndTheReason) {
    RegisterContentTypes();
    tr::test::TempFolder copy("tr-gallery-broken");
    std::filesystem::copy(toolstest::AssetsRoot(), copy.path, std::filesystem::copy_options::recursive);
    engine::Json doc = engine::Json::parse(copy.Read("props/pickup.json"));
    doc["root"]["components"][1]["lengthToAdd"] = "long";
    copy.Write("props/pickup.json", doc.dump());
    engine::AssetDatabase db(copy.path);
    std::ostringstream out;
    EXPECT_EQ(tools::RunGallery(db, (copy.path / "out").string(), out), 1);
    EXPECT_NE(out.str().find("gallery: cannot load the game definition defs/core.json: props/pickup.json at "
                             "/root/components/1/lengthToAdd: expected a number (through defs/progression.json"),
              std::string::npos)
        << out.str();
}

}  // namespace

// The gallery draws a section off-screen into a PNG that shows something (not one flat colour).
#include <gtest/gtest.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "ToolsTestSupport.h"
#include "engine/render/GraphicsDevice.h"
#include "game/Registration.h"
#include "support/TempFolder.h"
#include "tools/Gallery.h"
#include "tools/ScreenGallery.h"

namespace {

bool OffscreenRendering(std::string& why) {
    engine::DeviceDesc probe;
    probe.kind = engine::BackendKind::OFFSCREEN;
    probe.width = probe.height = 8;
    return engine::GraphicsDevice::Create(probe, why) != nullptr;
}

TEST(Gallery, RendersOneSectionToAPictureThatIsNotBlank) {
    RegisterContentTypes();
    std::string why;
    if (!OffscreenRendering(why)) GTEST_SKIP() << "no off-screen rendering here: " << why;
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

// The screens drawn over the level: one picture per screen, each showing something the others do
// not, and the two end screens in their own colours where the player looks first.
TEST(Gallery, DrawsEveryScreenOverTheLevelInItsOwnLook) {
    RegisterContentTypes();
    std::string why;
    if (!OffscreenRendering(why)) GTEST_SKIP() << "no off-screen rendering here: " << why;
    const tr::test::TempFolder dir("tr-screen-gallery");
    engine::AssetDatabase db(toolstest::AssetsRoot());
    engine::AssetDatabase::SetMain(&db);
    tools::ScreenGalleryOptions options;
    options.width = 180;
    options.height = 320;
    std::vector<std::string> written;
    std::ostringstream log;
    const bool ok = tools::RenderScreenGallery(db, dir.path.string(), options, written, log);
    engine::AssetDatabase::SetMain(nullptr);
    ASSERT_TRUE(ok) << log.str();
    const std::vector<std::string>& names = tools::ScreenGalleryNames();
    ASSERT_EQ(written.size(), names.size());
    std::vector<std::vector<unsigned char>> pictures;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(std::filesystem::path(written[i]).filename(), "screen_" + names[i] + ".png");
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(written[i].c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << written[i];
        ASSERT_EQ(w, 180);
        ASSERT_EQ(h, 320);
        pictures.emplace_back(pixels, pixels + w * h * 3);
        stbi_image_free(pixels);
    }
    auto picture = [&](const char* name) -> const std::vector<unsigned char>& {
        return pictures[static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin())];
    };
    // Each screen differs from every other one in a good part of the picture (a screen that did
    // not come up would leave its picture a copy of the one before).
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            int differ = 0;
            for (size_t p = 0; p < pictures[a].size(); p += 3)
                differ += std::abs(pictures[a][p] - pictures[b][p]) + std::abs(pictures[a][p + 1] - pictures[b][p + 1]) +
                              std::abs(pictures[a][p + 2] - pictures[b][p + 2]) > 60;
            EXPECT_GT(differ, 180 * 320 / 100) << names[a] << " and " << names[b] << " look the same";
        }
    // The title ribbons in the upper fifth: victory's yellow, game over's red.
    struct Ribbon {
        const char* screen;
        bool (*colour)(const unsigned char*);
    };
    const Ribbon ribbons[] = {
        {"victory", [](const unsigned char* p) { return p[0] > 220 && p[1] > 170 && p[2] < 110; }},
        {"victory_gauge", [](const unsigned char* p) { return p[0] > 220 && p[1] > 170 && p[2] < 110; }},
        {"game_over", [](const unsigned char* p) { return p[0] > 200 && p[1] < 120 && p[2] > 70 && p[2] < 150; }},
        {"game_over_revive", [](const unsigned char* p) { return p[0] > 200 && p[1] < 120 && p[2] > 70 && p[2] < 150; }},
    };
    for (const Ribbon& r : ribbons) {
        const std::vector<unsigned char>& px = picture(r.screen);
        int hits = 0;
        for (int y = 0; y < 320 / 5; ++y)
            for (int x = 0; x < 180; ++x) hits += r.colour(&px[static_cast<size_t>((y * 180 + x) * 3)]);
        EXPECT_GT(hits, 180 * 320 / 5 / 6) << r.screen;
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

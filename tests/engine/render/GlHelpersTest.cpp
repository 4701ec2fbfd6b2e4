// Textures made from pixel data: the mip chain worked out on the CPU is the one the GL would
// have made itself, level by level and to the bit, so text reads the same from either.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/GlHelpers.h"

using namespace engine;

namespace {

struct HalveCase {
    const char* name;
    int width, height, channels;
    std::vector<std::uint8_t> texels;
    int halvedWidth, halvedHeight;
    std::vector<std::uint8_t> halved;
};

TEST(HalveTexelsTest, EachTexelIsTheMeanOfWhatItCovers) {
    const HalveCase cases[] = {
        // Each row's pair rounded first: a plain rounded mean of the four would give 156.
        {"RowsRoundedBeforeTheMean", 2, 2, 1, {81, 124, 244, 175}, 1, 1, {157}},
        {"HalfRoundsUp", 2, 2, 1, {0, 1, 0, 0}, 1, 1, {1}},
        {"OneRowHalvesAlongItOnly", 4, 1, 1, {10, 20, 30, 41}, 2, 1, {15, 36}},
        {"OneColumnHalvesDownItOnly", 1, 4, 1, {10, 20, 30, 41}, 1, 2, {15, 36}},
        {"OneTexelStays", 1, 1, 1, {77}, 1, 1, {77}},
        {"OddLastColumnAndRowLeftOut", 3, 3, 1, {0, 0, 255, 0, 0, 255, 255, 255, 255}, 1, 1, {0}},
        {"ChannelsApart", 2, 1, 4, {255, 0, 10, 1, 0, 255, 20, 2}, 1, 1, {128, 128, 15, 2}},
    };
    for (const HalveCase& c : cases) {
        int w = c.width, h = c.height;
        const std::vector<std::uint8_t> out = gl::HalveTexels(c.texels.data(), w, h, c.channels);
        EXPECT_EQ(w, c.halvedWidth) << c.name;
        EXPECT_EQ(h, c.halvedHeight) << c.name;
        EXPECT_EQ(out, c.halved) << c.name;
    }
}

class MipChainTest : public render_test::OffscreenTest {};

TEST_F(MipChainTest, EveryLevelIsTheOneTheGlMakes) {
    // Noise in one channel, wider than high like the font's atlas, down to a single texel.
    constexpr int WIDTH = 64, HEIGHT = 16;
    std::vector<std::uint8_t> texels(WIDTH * HEIGHT);
    std::uint32_t state = 12345;
    for (std::uint8_t& t : texels) {
        state = state * 1664525u + 1013904223u;
        t = static_cast<std::uint8_t>(state >> 24);
    }
    const GLuint ours = gl::MakeTexture(WIDTH, HEIGHT, GL_R8, GL_RED, texels.data(), true);
    const GLuint theirs = gl::MakeTexture(WIDTH, HEIGHT, GL_R8, GL_RED, texels.data(), false);
    glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    int levels = 0;
    for (int level = 1, w = WIDTH / 2, h = HEIGHT / 2; w >= 1; ++level, w /= 2, h = std::max(1, h / 2), ++levels) {
        std::vector<std::uint8_t> a(static_cast<size_t>(w * h)), b(a.size());
        glBindTexture(GL_TEXTURE_2D, ours);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RED, GL_UNSIGNED_BYTE, a.data());
        glBindTexture(GL_TEXTURE_2D, theirs);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RED, GL_UNSIGNED_BYTE, b.data());
        EXPECT_EQ(a, b) << "level " << level << " (" << w << "x" << h << ")";
    }
    EXPECT_EQ(levels, 6);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const GLuint textures[] = {ours, theirs};
    glDeleteTextures(2, textures);
}

}  // namespace

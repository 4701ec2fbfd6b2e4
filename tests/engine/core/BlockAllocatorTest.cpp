// Recycled memory: blocks of a size class come back in the order they were freed, stay aligned
// and apart, larger requests pass through, and objects made and destroyed in a running scene
// (a sound object per click, say) cost nothing once their sizes have been seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/BlockAllocator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "support/AllocationCounter.h"

using engine::BlockAllocator;

namespace {

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % BlockAllocator::ALIGN == 0; }

TEST(BlockAllocator, AFreedBlockIsHandedOutAgainForAnySizeOfItsClass) {
    struct Case {
        std::size_t freed, asked;
    };
    const Case cases[] = {{1, 16}, {16, 1}, {17, 32}, {100, 112}, {1000, 1008}};
    for (const Case& c : cases) {
        void* first = BlockAllocator::Allocate(c.freed);
        ASSERT_TRUE(Aligned(first)) << c.freed;
        BlockAllocator::Free(first, c.freed);
        void* again = BlockAllocator::Allocate(c.asked);
        EXPECT_EQ(again, first) << c.freed << " then " << c.asked;
        BlockAllocator::Free(again, c.asked);
    }
}

TEST(BlockAllocator, LiveBlocksNeverOverlapAndKeepWhatIsWrittenInThem) {
    // More blocks than one chunk holds, in two size classes side by side.
    std::vector<unsigned char*> blocks;
    const std::size_t sizes[] = {48, 64};
    for (int i = 0; i < 800; ++i) {
        const std::size_t size = sizes[i % 2];
        auto* b = static_cast<unsigned char*>(BlockAllocator::Allocate(size));
        ASSERT_TRUE(Aligned(b));
        std::memset(b, i & 0xff, size);
        blocks.push_back(b);
    }
    for (int i = 0; i < 800; ++i) {
        const std::size_t size = sizes[i % 2];
        for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(blocks[i][k], i & 0xff) << "block " << i << " byte " << k;
    }
    for (int i = 0; i < 800; ++i) BlockAllocator::Free(blocks[i], sizes[i % 2]);
}

TEST(BlockAllocator, LargerRequestsGoToTheCxxAllocator) {
    const tr::AllocationCounter count;
    void* big = BlockAllocator::Allocate(BlockAllocator::MAX_BLOCK + 1);
    EXPECT_TRUE(Aligned(big));
    BlockAllocator::Free(big, BlockAllocator::MAX_BLOCK + 1);
    EXPECT_EQ(count.Count(), 1);
}

class Voice : public engine::Component {
public:
    float pitch = 1.f;
    std::vector<float> scratch = std::vector<float>(4);  // not ours to recycle: counted below
};
class Chime : public engine::Component {};

TEST(RecycledObjects, AnObjectMadeAndDestroyedEveryFrameAllocatesNothingOnceWarm) {
    engine::Scene scene;
    engine::SceneObject* holder = scene.CreateObject("Holder");
    auto makeOne = [&] {
        engine::SceneObject* o = scene.CreateObject("SFX_click", &holder->GetTransform());
        o->AddComponent<Voice>();
        o->AddComponent<Chime>();
        engine::SceneObject::Destroy(o);
    };
    for (int i = 0; i < 3; ++i) {
        makeOne();
        scene.Frame(1.f / 60.f);
    }
    for (int i = 0; i < 20; ++i) {
        const tr::AllocationCounter count;
        makeOne();
        scene.Frame(1.f / 60.f);
        // The one allocation left is Voice's own list; the object, its transform, its two
        // components, their lists and the destruction's bookkeeping cost nothing.
        EXPECT_EQ(count.Count(), 1) << "frame " << i;
    }
    EXPECT_EQ(holder->ChildCount(), 0u);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace {
// A block given back is poisoned: a stale pointer into it is still caught by the sanitizer.
TEST(BlockAllocatorDeathTest, UsingAFreedBlockIsReported) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(BlockAllocator::Allocate(32));
            BlockAllocator::Free(const_cast<char*>(p), 32);
            p[0] = 1;
        },
        "use-after-poison");
}
}  // namespace
#endif

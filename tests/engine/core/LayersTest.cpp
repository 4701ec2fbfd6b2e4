// The layer table: names, masks, the collision matrix and the errors of a bad file.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Layers.h"

namespace tr::test {
namespace {

using engine::Layers;

// The layer table is static and shared by all tests. Putting the defaults back after each one
// keeps a loaded table from leaking into the next, which the test of the built-in table depends
// on.
class LayersTest : public ::testing::Test {
protected:
    void TearDown() override { Layers::ResetToDefaults(); }
};

TEST_F(LayersTest, ShippedFileNamesTheGameLayersAndWhoMeetsWhom) {
    std::vector<engine::JsonError> errors;
    ASSERT_TRUE(Layers::Load(std::string(TR_SOURCE_DIR) + "/assets/layers.json", &errors)) << errors.size();
    for (const char* name : {"Default", "Ground", "PathFindingPath", "Racer", "Rope", "Trigger", "Door", "Wall",
                             "Pickup", "Decoration", "UI"}) {
        int layer = Layers::NameToLayer(name);
        // Stops at once on -1, the answer for an unknown name, so the reverse lookup is not made
        // with an invalid number.
        ASSERT_GE(layer, 0) << name;
        EXPECT_EQ(Layers::LayerToName(layer), name);
    }
    // Every name passed to this helper was found in the loop above, so a false result comes from
    // the matrix and not from a misspelt name.
    auto meets = [](const char* a, const char* b) { return Layers::Collide(Layers::NameToLayer(a), Layers::NameToLayer(b)); };
    EXPECT_TRUE(meets("Racer", "Wall"));
    EXPECT_TRUE(meets("Door", "Racer"));      // symmetric
    EXPECT_TRUE(meets("Racer", "Trigger"));
    EXPECT_TRUE(meets("Racer", "Pickup"));
    EXPECT_FALSE(meets("Racer", "Rope"));     // the plug rides on the racer
    EXPECT_FALSE(meets("Racer", "Decoration"));
    EXPECT_FALSE(meets("Racer", "Ground"));   // raised ground must not block the walk
    EXPECT_FALSE(meets("Wall", "Door"));
}

TEST_F(LayersTest, NamesNumbersAndMasks) {
    // A layer's number is its position in the list: Default is 0, the unnamed slot is 1 and Racer
    // is 2.
    ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "", "Racer"], "collisions": {}})", "t.json"));
    EXPECT_EQ(Layers::NameToLayer("Racer"), 2);
    EXPECT_EQ(Layers::NameToLayer(""), -1);  // an unnamed slot is not found by name
    EXPECT_EQ(Layers::NameToLayer("Wall"), -1);
    EXPECT_EQ(Layers::LayerToName(1), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    EXPECT_EQ(Layers::LayerToName(32), "");
    // Each name sets the bit of its number: bit 0 for Default and bit 2 for Racer, together 0b101.
    EXPECT_EQ(Layers::GetMask("Default", "Racer"), 0b101u);
    engine::LogCapture log;
    // An unknown name adds no bit and logs a warning, while the known names still count.
    EXPECT_EQ(Layers::GetMask("Racer", "Nope"), 0b100u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Nope"));
    std::vector<std::string> names{"Racer"};
    EXPECT_EQ(Layers::GetMask(std::span<const std::string>(names)), 0b100u);
    // No row anywhere: nothing meets; out-of-range numbers meet nothing.
    EXPECT_FALSE(Layers::Collide(0, 0));
    // 40 is beyond the last layer, 31, and has to give false rather than read past the table.
    EXPECT_FALSE(Layers::Collide(0, 40));
}

// Depends on the table in its default state, with no file loaded. Pairs of unnamed layers meet as
// well, up to the last number, 31.
TEST_F(LayersTest, EngineAloneKnowsOnlyDefaultAndLetsEverythingMeet) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    for (int layer = 1; layer < Layers::MAX_LAYERS; ++layer) EXPECT_EQ(Layers::LayerToName(layer), "") << layer;
    EXPECT_EQ(Layers::NameToLayer("Racer"), -1);
    EXPECT_TRUE(Layers::Collide(0, 31));
    EXPECT_EQ(Layers::CollisionMask(3), Layers::ALL);
    // Back to that table after a pack's.
    ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "Walls"], "collisions": {}})", "t.json"));
    Layers::ResetToDefaults();
    EXPECT_EQ(Layers::NameToLayer("Walls"), -1);
    EXPECT_TRUE(Layers::Collide(0, 1));
}

// Leaving out the collisions key is not the same as giving an empty object: without the key all
// pairs meet, with an empty one none do.
TEST_F(LayersTest, AFileWithoutCollisionsLetsEveryPairMeet) {
    ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "Walls"]})", "t.json"));
    EXPECT_EQ(Layers::NameToLayer("Walls"), 1);
    EXPECT_TRUE(Layers::Collide(1, 1));
    EXPECT_TRUE(Layers::Collide(0, 1));
    EXPECT_EQ(Layers::CollisionMask(1), Layers::ALL);
}

// Each case gives the text, the JSON pointer the error must carry and a piece of its message. List
// entries are counted from 0, so the 7 in second place is reported at /layers/1.
TEST_F(LayersTest, BadFilesNameThePointerAndChangeNothing) {
    struct Case {
        const char* text;
        const char* pointer;
        const char* fragment;
    };
    // Builds 33 names, L0 to L32, one more than the table holds. The string has to outlive the
    // cases, which keep only a pointer to its characters.
    std::string tooMany = "{\"layers\": [";
    for (int i = 0; i < 33; ++i) tooMany += (i ? ",\"L" : "\"L") + std::to_string(i) + "\"";
    tooMany += "]}";
    const Case cases[] = {
        {"{ not json", "", "not valid JSON"},
        {"[1, 2]", "", "expected an object"},
        {R"({"collisions": {}})", "/layers", "array"},
        {tooMany.c_str(), "/layers", "at most 32"},
        {R"({"layers": ["A", 7]})", "/layers/1", "text"},
        {R"({"layers": ["A", "B", "A"]})", "/layers/2", "used twice"},
        {R"({"layers": ["A"], "collisions": []})", "/collisions", "object"},
        {R"({"layers": ["A"], "collisions": {"Z": ["A"]}})", "/collisions/Z", "unknown layer \"Z\""},
        {R"({"layers": ["A"], "collisions": {"A": "A"}})", "/collisions/A", "list"},
        {R"({"layers": ["A", "B"], "collisions": {"A": ["B", "C"]}})", "/collisions/A/1", "unknown layer \"C\""},
    };
    // Installs a table that differs from the defaults: Walls meets itself and nothing else does. A
    // failed load that fell back to the defaults would let layers 0 and 1 meet and be noticed.
    ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "Walls"], "collisions": {"Walls": ["Walls"]}})", "t.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture log;
        std::vector<engine::JsonError> errors;
        EXPECT_FALSE(Layers::LoadFromText(c.text, "layers.json", &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, "layers.json");
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos) << errors[0].message;
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "layers.json"));
        // The table in force is untouched.
        EXPECT_EQ(Layers::NameToLayer("Walls"), 1);
        EXPECT_TRUE(Layers::Collide(1, 1));
        EXPECT_FALSE(Layers::Collide(0, 1));
        // Checking without installing finds the same problem and logs nothing more.
        const engine::Json doc = engine::Json::parse(c.text, nullptr, false);
        // Parsing with exceptions turned off gives a discarded value for the text that is not
        // JSON. There is no document to check then, so that case ends here.
        if (doc.is_discarded()) continue;
        std::vector<engine::JsonError> checked;
        // Taken after the failed load has logged its own error, so the comparison below measures
        // only what Check adds.
        const int logged = log.Count(engine::LogLevel::ERROR, "");
        EXPECT_FALSE(Layers::Check(doc, "layers.json", checked));
        ASSERT_FALSE(checked.empty());
        EXPECT_EQ(checked[0].pointer, c.pointer);
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR, ""), logged);
    }
}

TEST_F(LayersTest, MissingFileIsAnErrorNamingIt) {
    std::vector<engine::JsonError> errors;
    // A file that cannot be opened is reported the same way as bad content, as a single entry
    // carrying the path that was asked for.
    EXPECT_FALSE(Layers::Load("/nonexistent/layers.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "/nonexistent/layers.json");
}

}  // namespace
}  // namespace tr::test

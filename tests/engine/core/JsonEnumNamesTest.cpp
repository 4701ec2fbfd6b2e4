// Enums with declared names read from a name or a number, and are written as numbers.
#include <gtest/gtest.h>

#include "engine/core/Json.h"

namespace {
// Look gets a name table below and Plain gets none, so the two show both readings: a name or a
// number for Look, a number only for Plain.
enum class Look { FLAT = 0, SHINY = 1, GLOW = 2 };
enum class Plain { A = 0, B = 1 };
struct Rec {
    Look look = Look::FLAT;
    Plain plain = Plain::A;
    template <class V> void Visit(V& v) {
        v("look", look);
        v("plain", plain);
    }
};
}  // namespace

// The specialization must come before the first read or write of a Look, since the template would
// otherwise be instantiated without it. The order of VALUES is the order of names in the error
// text.
template <>
struct engine::EnumNames<Look> {
    static constexpr std::pair<const char*, Look> VALUES[] = {{"flat", Look::FLAT}, {"shiny", Look::SHINY}, {"glow", Look::GLOW}};
};

TEST(JsonEnumNames, NameOrNumberInNumberOut) {
    struct Case {
        const char* json;
        bool ok;
        Look look;
        const char* error;
    };
    // Names are matched with their case, so Glow is refused where glow is read.
    const Case cases[] = {
        {R"({"look":"glow"})", true, Look::GLOW, ""},
        {R"({"look":1})", true, Look::SHINY, ""},
        {R"({"look":"Glow"})", false, Look::FLAT, "unknown value \"Glow\" (expected one of: flat, shiny, glow)"},
        {R"({"look":true})", false, Look::FLAT, "expected a name or an integer"},
        {R"({"plain":"B"})", false, Look::FLAT, "expected an integer (enum value)"},
    };
    for (const Case& c : cases) {
        Rec r;
        std::vector<engine::JsonError> errors;
        EXPECT_EQ(engine::ReadFields(engine::Json::parse(c.json), r, "t.json", errors), c.ok) << c.json;
        // After a failed read the field still holds its default FLAT, so a bad value writes
        // nothing.
        EXPECT_EQ(r.look, c.look) << c.json;
        if (!c.ok) {
            ASSERT_EQ(errors.size(), 1u) << c.json;
            EXPECT_NE(errors[0].message.find(c.error), std::string::npos) << errors[0].message;
        }
    }
    Rec glow;
    glow.look = Look::GLOW;
    // A name is accepted only on input: GLOW is written as 2.
    EXPECT_EQ(engine::WriteFields(glow).dump(), R"({"look":2,"plain":0})");
}

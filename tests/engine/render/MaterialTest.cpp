// Material loading and named properties.
#include <gtest/gtest.h>

#include "engine/render/Material.h"

using namespace engine;

namespace {
// The error only has to contain the text in field, so a row can give the path of the bad member,
// such as /color, or, when the JSON as a whole has the wrong type, a word from the message.
struct BadMaterialCase {
    const char* json;
    const char* field;  // must appear in the error
};
}  // namespace

TEST(MaterialFromJson, ReadsNamesNumbersAndColourForms) {
    Material m;
    std::string error;
    ASSERT_TRUE(Material::FromJson(Json::parse(R"({"color": "#FF000080", "shading": "emissive", "emission": 1.5,
                                                   "doubleSided": true, "shader": "verletRope"})"), m, error)) << error;
    EXPECT_FLOAT_EQ(m.color.r, 1.f);
    EXPECT_FLOAT_EQ(m.color.g, 0.f);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m.color.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(m.shading, Shading::EMISSIVE);
    EXPECT_FLOAT_EQ(m.emission, 1.5f);
    EXPECT_TRUE(m.doubleSided);
    EXPECT_EQ(m.shader, ShaderKind::VERLET_ROPE);
    EXPECT_TRUE(m.IsTransparent());

    // The same material is loaded a second time on purpose, so whatever the first load left behind
    // would show below. Here shading is given as a number and the colour as three numbers, which
    // leaves alpha at 1.
    ASSERT_TRUE(Material::FromJson(Json::parse(R"({"color": [0.5, 0.25, 1], "shading": 1})"), m, error)) << error;
    EXPECT_EQ(m.shading, Shading::UNLIT);
    EXPECT_FLOAT_EQ(m.color.g, 0.25f);
    EXPECT_FLOAT_EQ(m.color.a, 1.f);
    EXPECT_FALSE(m.doubleSided) << "fields left out take their defaults, not the previous values";
    EXPECT_EQ(m.shader, ShaderKind::STANDARD);
}

TEST(MaterialFromJson, BadFieldsNameTheFieldAndLeaveTheDefault) {
    const BadMaterialCase cases[] = {
        {R"({"color": "red"})", "/color"},
        {R"({"color": [1, 0]})", "/color"},
        {R"({"shading": "shiny"})", "/shading"},
        {R"({"shading": 7})", "/shading"},
        {R"({"emission": "lots"})", "/emission"},
        {R"({"doubleSided": 1})", "/doubleSided"},
        {R"({"shader": "toon"})", "/shader"},
        {R"([1, 2, 3])", "object"},
    };
    for (const BadMaterialCase& c : cases) {
        Material m;
        // Both fields start away from their defaults. The checks below can then tell a field put
        // back to white or LIT from one that was never touched, even in rows where the bad field
        // is another one, such as emission.
        m.color = Color(0.1f, 0.2f, 0.3f, 1.f);
        m.shading = Shading::UNLIT;
        std::string error;
        EXPECT_FALSE(Material::FromJson(Json::parse(c.json), m, error)) << c.json;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " -> " << error;
        EXPECT_EQ(m.color, Color(1.f, 1.f, 1.f, 1.f)) << c.json;
        EXPECT_EQ(m.shading, Shading::LIT) << c.json;
    }
}

TEST(MaterialProperties, FloatsAndArraysAreStoredByNameAndReuseStorage) {
    Material m;
    EXPECT_FLOAT_EQ(m.GetFloat("_Width", 0.7f), 0.7f);
    EXPECT_TRUE(m.GetVectorArray("_Points").empty());
    m.SetFloat("_Width", 0.025f);
    m.SetFloat("_Other", 3.f);
    // Setting a name again replaces its value, even with another name added in between, and leaves
    // that other name alone.
    m.SetFloat("_Width", 0.05f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Width"), 0.05f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Other"), 3.f);

    std::vector<Vector4> points = {{1, 2, 3, 1}, {4, 5, 6, 1}, {7, 8, 9, 1}};
    m.SetVectorArray("_Points", points);
    // Kept only to compare addresses after the next write, not to read through.
    const Vector4* storage = m.GetVectorArray("_Points").data();
    // Changing the local vector first means the read below finds the new element only if the
    // second call passed it on.
    points[1] = {0, 0, 0, 1};
    m.SetVectorArray("_Points", points);
    auto read = m.GetVectorArray("_Points");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1], Vector4(0, 0, 0, 1));
    EXPECT_EQ(read.data(), storage) << "same size: the array is overwritten in place";
    // Taken after the write of equal size, so the rise checked below comes from the shorter array
    // alone.
    unsigned before = m.PropertyVersion();
    m.SetVectorArray("_Points", std::span<const Vector4>(points).first(2));
    EXPECT_EQ(m.GetVectorArray("_Points").size(), 2u);
    EXPECT_GT(m.PropertyVersion(), before);
}

TEST(MaterialProperties, EachNameHoldsOneKindAndReadsOfAnotherKindFallBack) {
    Material m;
    m.SetVector("_Tint", {1, 2, 3, 4});
    EXPECT_EQ(m.GetVector("_Tint"), Vector4(1, 2, 3, 4));
    // The fallback of -1 matches none of the stored components 1 to 4, so a component read by
    // mistake would fail here.
    EXPECT_FLOAT_EQ(m.GetFloat("_Tint", -1.f), -1.f) << "a vector is not read as a float";
    EXPECT_TRUE(m.GetVectorArray("_Tint").empty());
    ASSERT_NE(m.FindParameter("_Tint"), nullptr);
    EXPECT_EQ(m.FindParameter("_Tint")->kind, MaterialParameter::Kind::VECTOR);

    m.SetFloat("_Tint", 0.5f);  // set again as another kind: the kind follows
    EXPECT_EQ(m.FindParameter("_Tint")->kind, MaterialParameter::Kind::FLOAT);
    EXPECT_FLOAT_EQ(m.GetFloat("_Tint"), 0.5f);
    EXPECT_EQ(m.GetVector("_Tint", Vector4(7.f)), Vector4(7.f));
    EXPECT_EQ(m.FindParameter("_Absent"), nullptr);

    Material copy = m;  // an instance material starts with the parameters of its source
    // The copy's write must not reach its source: m still reads 0.5 after the copy is set to 2.
    copy.SetFloat("_Tint", 2.f);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Tint"), 2.f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Tint"), 0.5f);
}

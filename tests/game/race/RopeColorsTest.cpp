// Rope colours: look-up by name, painting renderers (shared material swap) and tinting
// particle systems (red, green and blue only), and the two painting components.
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CoreBehaviour.h"
#include "game/core/CoreDef.h"
#include "game/race/RopeColors.h"
#include "game/race/ColorListRopeString.h"
#include "game/race/ColorRopeString.h"

using namespace engine;

namespace {

/// One colour's four materials, owned by the fixture.
struct Palette {
    // The tests compare materials by address, so four separate objects for each colour are enough
    // to tell a wrong slot or a wrong colour from the right one.
    Material rope, charging, trigger, anchor;
};

// The result points into m instead of copying it, so the palette must outlive every definition
// made from it.
RopeColors MakeColor(const std::string& name, Color tint, Palette& m) {
    RopeColors c;
    c.name = name;
    c.color = tint;
    c.ropeMat = &m.rope;
    c.ropeChargingMat = &m.charging;
    c.triggerMat = &m.trigger;
    c.AnchorMat = &m.anchor;
    return c;
}

/// A game definition with "green", "red" and a second "green", and a scene whose root offers it.
struct Colours {
    Colours() {
        // The order matters: tests address these entries by index. The second "green" has half the
        // brightness (0.5) and its own palette, so both the tint and the material show which of
        // the two was used.
        def.ropeColors = {MakeColor("green", {0.f, 1.f, 0.f, 1.f}, green), MakeColor("red", {1.f, 0.f, 0.f, 1.f}, red),
                          MakeColor("green", {0.f, 0.5f, 0.f, 1.f}, greenAgain)};
        root = scene.CreateObject("Race");
        // The provider is given the address of this object's own def, and def points at this
        // object's palettes. A copied or moved Colours would still refer to the old one.
        root->AddComponent<CoreDefProvider>()->coreDef = &def;
    }
    /// A child of the provider with one renderer and one particle system, painted by a T that
    /// `setup` configures before the object joins the scene (so OnCreate sees the settings).
    template <class T, class Setup>
    T* Painted(Setup setup) {
        auto object = std::make_unique<SceneObject>("Painted");
        renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(&original);
        particles = object->AddComponent<ParticleSystem>();
        // The three alphas differ (0.3, 0.6, 0.9), so a tint that overwrote alpha or mixed up the
        // three colours would show. The grey 0.2 matches no channel of the palette's tints.
        particles->main.startColor.color = {0.2f, 0.2f, 0.2f, 0.3f};
        particles->main.startColor.colorMin = {0.2f, 0.2f, 0.2f, 0.6f};
        particles->main.startColor.colorMax = {0.2f, 0.2f, 0.2f, 0.9f};
        T* painter = object->AddComponent<T>();
        painter->meshRenderers = {renderer};
        painter->particleSystems = {particles};
        // Runs after the lists are filled, so a test can replace those defaults too.
        setup(*painter);
        // The scene takes ownership here. The raw pointers kept in renderer, particles and painter
        // stay valid because only the unique_ptr moves, not the object. A second call on the same
        // Colours would redirect renderer and particles to the newer object.
        scene.Adopt(std::move(object), &root->GetTransform());
        return painter;
    }

    // Members are destroyed in reverse order, so the scene and its painted objects go first, while
    // the materials and the definition they point to still exist. Keep scene below them.
    Palette green, red, greenAgain;
    Material original;
    CoreDef def;
    Scene scene;
    SceneObject* root = nullptr;
    MeshRenderer* renderer = nullptr;
    ParticleSystem* particles = nullptr;
};

void ExpectColor(const Color& got, const Color& expected, const char* what) {
    EXPECT_FLOAT_EQ(got.r, expected.r) << what;
    EXPECT_FLOAT_EQ(got.g, expected.g) << what;
    EXPECT_FLOAT_EQ(got.b, expected.b) << what;
    EXPECT_FLOAT_EQ(got.a, expected.a) << what;
}

}  // namespace

TEST(RopeColors, GetDefTakesTheFirstExactMatch) {
    Colours c;
    struct Case {
        const char* name;
        const RopeColors* expected;
    };
    // Expected values are element addresses, so returning the second "green" would fail although
    // its name is equal. "Green" and "green " check that neither case nor a trailing space is
    // forgiven.
    const Case cases[] = {
        {"green", &c.def.ropeColors[0]}, {"red", &c.def.ropeColors[1]}, {"Green", nullptr},
        {"green ", nullptr},             {"", nullptr},                 {"blue", nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(RopeColors::GetDef(&c.def, k.name), k.expected) << '"' << k.name << '"';
    EXPECT_EQ(RopeColors::GetDef(nullptr, "green"), nullptr);
}

TEST(RopeColors, UpdateMeshesSwapsTheSharedMaterialOfTheType) {
    Colours c;
    struct Case {
        RopeColors::Type type;
        Material* expected;
    };
    const Case cases[] = {
        {RopeColors::Type::Rope, &c.red.rope},
        {RopeColors::Type::Trigger, &c.red.trigger},
        {RopeColors::Type::Anchor, &c.red.anchor},
        {RopeColors::Type::RopeCharging, &c.red.charging},
        {static_cast<RopeColors::Type>(7), &c.original},  // outside the four: unchanged
    };
    for (const Case& k : cases) {
        // Fresh objects for each case, both starting from the original material, so a swap left
        // over from the previous type cannot make the next case pass.
        SceneObject a("A"), b("B"), gone("Gone");
        auto* ra = a.AddComponent<MeshRenderer>();
        auto* rb = b.AddComponent<MeshRenderer>();
        ra->SetSharedMaterial(&c.original);
        rb->SetSharedMaterial(&c.original);
        // The null and the destroyed entry sit between two live ones: rb is painted only if the
        // loop steps over both gaps instead of stopping at the first.
        std::vector<Ref<MeshRenderer>> list{ra, nullptr, gone.AddComponent<MeshRenderer>(), rb};
        SceneObject::Destroy(list[2].Get());  // outside a scene: deleted at once, the Ref reads empty
        ASSERT_FALSE(list[2]);
        RopeColors::UpdateMeshes(&c.def, &list, "red", k.type);
        EXPECT_EQ(ra->SharedMaterial(), k.expected) << static_cast<int>(k.type);
        EXPECT_EQ(rb->SharedMaterial(), k.expected) << "the same object, not a copy";
    }
    // A null list is skipped silently.
    LogCapture log;
    RopeColors::UpdateMeshes(&c.def, nullptr, "red", RopeColors::Type::Rope);
    RopeColors::UpdateParticles(&c.def, nullptr, "red", RopeColors::Type::Rope);
    EXPECT_TRUE(log.Messages().empty());
}

TEST(RopeColors, TintingKeepsEachStartColoursAlpha) {
    Colours c;
    SceneObject o("Sparks");
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->main.startColor.mode = ColorMode::TWO_COLORS;
    // Each colour starts with a different grey and a different alpha. After tinting, red, green
    // and blue must be equal in all three while 0.3, 0.5 and 0.7 remain where they were.
    ps->main.startColor.color = {0.1f, 0.1f, 0.1f, 0.3f};
    ps->main.startColor.colorMin = {0.9f, 0.9f, 0.9f, 0.5f};
    ps->main.startColor.colorMax = {0.5f, 0.5f, 0.5f, 0.7f};
    std::vector<Ref<ParticleSystem>> list{nullptr, ps};
    // The type selects a material, not a tint: even with Anchor the particles get the colour's own
    // (1, 0, 0). The leading null in the list has to be skipped to reach ps.
    RopeColors::UpdateParticles(&c.def, &list, "red", RopeColors::Type::Anchor);
    ExpectColor(ps->main.startColor.color, {1.f, 0.f, 0.f, 0.3f}, "constant");
    ExpectColor(ps->main.startColor.colorMin, {1.f, 0.f, 0.f, 0.5f}, "min");
    ExpectColor(ps->main.startColor.colorMax, {1.f, 0.f, 0.f, 0.7f}, "max");
    // All three colours are tinted whatever the mode, and the mode itself must survive, or a
    // two-colour system would change its look.
    EXPECT_EQ(ps->main.startColor.mode, ColorMode::TWO_COLORS);
}

TEST(ColorRopeString, PaintsItselfGreenAtCreation) {
    Colours c;
    // The empty setup leaves the defaults in place, and no frame is run: the painting must already
    // have happened when the object was adopted into the scene.
    auto* painter = c.Painted<ColorRopeString>([](ColorRopeString&) {});
    EXPECT_EQ(painter->color, "green");
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.green.rope) << "the first \"green\" with the Rope material";
    ExpectColor(c.particles->main.startColor.color, {0.f, 1.f, 0.f, 0.3f}, "constant");
    ExpectColor(c.particles->main.startColor.colorMax, {0.f, 1.f, 0.f, 0.9f}, "max");
}

TEST(ColorRopeString, RepaintsWithTheNewNameAndItsMaterialType) {
    Colours c;
    auto* painter = c.Painted<ColorRopeString>([](ColorRopeString& p) { p.matType = RopeColors::Type::Anchor; });
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.green.anchor);
    painter->color = "red";
    painter->UpdateMeshes();
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.red.anchor);
    // The alpha is still the 0.6 set in Painted after two paintings, first green and then red.
    ExpectColor(c.particles->main.startColor.colorMin, {1.f, 0.f, 0.f, 0.6f}, "min");

    // An undefined name leaves everything as it was and says so.
    LogCapture log;
    // Differs from the defined "red" only in case. Because the look-up is exact it finds nothing,
    // and the red anchor material from the previous painting must stay.
    painter->color = "Red";
    painter->UpdateMeshes();
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.red.anchor);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "No rope colour named \"Red\""));
}

TEST(ColorRopeString, RawPaintingTakesTheDefinitionAndItsName) {
    Colours c;
    auto* painter = c.Painted<ColorRopeString>([](ColorRopeString& p) { p.matType = RopeColors::Type::Trigger; });
    // The second "green" cannot be reached by name, since a look-up stops at the first. Getting
    // greenAgain's material and the 0.5 tint therefore proves that the argument itself was used.
    painter->UpdateMeshesRaw(c.def.ropeColors[2]);
    EXPECT_EQ(painter->color, "green");
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.greenAgain.trigger) << "no look-up: the given definition is used";
    ExpectColor(c.particles->main.startColor.color, {0.f, 0.5f, 0.f, 0.3f}, "constant");

    // The name changes even with nothing to paint.
    painter->meshRenderers.clear();
    painter->particleSystems.clear();
    painter->UpdateMeshesRaw(c.def.ropeColors[1]);
    EXPECT_EQ(painter->color, "red");
}

TEST(ColorRopeString, OutsideAProviderFailsTheCallback) {
    // This object has no parent, so no provider can be found above it, and the explicit repaint
    // must throw instead of painting with a null definition.
    SceneObject lonely("Lonely");
    auto* painter = lonely.AddComponent<ColorRopeString>();
    EXPECT_THROW(painter->UpdateMeshes(), CallbackError);
}

TEST(ColorListRopeString, PaintsWithTheFirstNameAndAcceptsEveryListedOne) {
    Colours c;
    auto* list = c.Painted<ColorListRopeString>([](ColorListRopeString& p) {
        // "red" comes first here but second in the definition, so the list's order decides the
        // paint. "blue" has no definition at all, yet it is accepted below: Accepts goes by the
        // list alone.
        p.colors = {"red", "green", "blue"};
        p.matType = RopeColors::Type::RopeCharging;
    });
    EXPECT_EQ(c.renderer->SharedMaterial(), &c.red.charging);
    ExpectColor(c.particles->main.startColor.color, {1.f, 0.f, 0.f, 0.3f}, "constant");
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {{"red", true}, {"green", true}, {"blue", true}, {"Red", false}, {"", false}, {"yellow", false}};
    for (const Case& k : cases) EXPECT_EQ(list->Accepts(k.name), k.accepted) << k.name;

    Colours d;
    auto* byDefault = d.Painted<ColorListRopeString>([](ColorListRopeString&) {});
    EXPECT_EQ(byDefault->colors, std::vector<std::string>{"green"});
    EXPECT_EQ(d.renderer->SharedMaterial(), &d.green.rope);

    // An empty list paints nothing and says so.
    LogCapture log;
    Colours e;
    // The log capture is already open at this point because the message is written while the
    // object joins the scene, inside Painted.
    e.Painted<ColorListRopeString>([](ColorListRopeString& p) { p.colors.clear(); });
    EXPECT_EQ(e.renderer->SharedMaterial(), &e.original);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "lists no colour"));
}

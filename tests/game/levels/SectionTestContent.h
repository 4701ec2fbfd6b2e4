#pragma once
// A tiny content pack for the section and builder tests: part templates written to a folder of
// their own, section templates assembled from a description, and a running scene whose root
// offers a game definition (the coloured pieces of pickups ask for one at creation).
//
// Parts ("parts/<name>.json"):
//   start_a, start_b     4 sockets each; start_a also carries a ground box on layer "Ground"
//   start_ground_<L>     4 sockets and a ground box on layer L (navigation tests)
//   t3_a, t3_b           a transition with 3 listed sockets (t3_a also has an unlisted one)
//   t2_a, t2_b           a transition with 2 listed sockets
//   win_a, win_b         a WinMarker; win_empty has none
//   pick_a, pick_b       a pickup group of 4 pickups
//   deco_a, deco_b       a plain decoration
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/CoreBehaviour.h"
#include "game/core/CoreDef.h"
#include "game/levels/Section.h"
#include "support/TempFolder.h"

namespace sectiontest {

using engine::Json;

inline Json Socket(const std::string& name) {
    return {{"name", name}, {"components", Json::array({{{"$type", "NewAnchorTrigger"}}})}};
}

inline Json Pickup(int i) {
    const std::string n = std::to_string(i);
    return {{"name", "Pickup" + n},
            {"position", {static_cast<float>(i), 0.f, 0.f}},
            {"components", Json::array({{{"$type", "PickupLength"}, {"objectToActivate", "#v" + n}, {"color", "#v" + n}}})},
            {"children", Json::array({{{"name", "Visible"}, {"id", "v" + n},
                                       {"components", Json::array({{{"$type", "ColorRopeString"}}})}}})}};
}

/// What a section template is made of; names are part names (see the banner), empty anchor
/// names leave that anchor point out of the template.
struct SectionDesc {
    std::string name = "SectionX";
    std::vector<std::string> starts{"start_a"};
    std::vector<std::string> to3{"t3_a"};
    std::vector<std::string> to2{"t2_a"};
    std::vector<std::string> wins{"win_a"};
    std::vector<std::string> pickups{"pick_a"};
    std::vector<float> pickupZ{};  // one pickup slot per entry, at that z
    float startZ = 0.f, to3Z = 50.f, to2Z = 90.f, winZ = 110.f;
    bool hasWinPoint = true;
    bool hasTo3Point = true;
    bool hasTo2Point = true;
    Json extraChildren = Json::array();  // more children of the section root
    float opponentSpeedRatio = -1.f;     // written when 0 or more; the template's default otherwise
    /// -1: the default start area (three active markers, one inactive, no colour pieces);
    /// otherwise this many markers in a row along x, each with its own colour piece.
    int startMarkers = -1;
};

/// Two candidates for every part, and pickup slots before, between and after the transitions.
inline SectionDesc TwoOfEach() {
    SectionDesc d;
    d.starts = {"start_a", "start_b"};
    d.to3 = {"t3_a", "t3_b"};
    d.to2 = {"t2_a", "t2_b"};
    d.wins = {"win_a", "win_b"};
    d.pickups = {"pick_a", "pick_b"};
    d.pickupZ = {10.f, 60.f, 95.f};
    return d;
}

class Content {
public:
    Content() : db(folder.path) {
        Write("layers.json", R"({"layers": ["Default", "Ground", "PathFindingPath"]})");
        WriteParts();
        game = scene.CreateObject("Game");
        game->AddComponent<CoreDefProvider>()->coreDef = &def;
        def.ropeColors.resize(3);
        def.ropeColors[0].name = "green";
        def.ropeColors[1].name = "red";
        def.ropeColors[2].name = "blue";
    }
    ~Content() {
        scene.Clear();
        templates.clear();
        db.Clear();
        engine::Layers::ResetToDefaults();  // the folder's layers.json became the engine's table
    }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    /// The default start area: markers M0, Row/M1 and M2 active, Row/Off inactive.
    static Json DefaultStartArea() {
        auto marker = [](const char* name) {
            return Json{{"name", name}, {"components", Json::array({{{"$type", "StartMarker"}}})}};
        };
        Json off = marker("Off");
        off["active"] = false;
        return {{"name", "StartArea"},
                {"id", "startArea"},
                {"children", Json::array({marker("M0"), {{"name", "Row"}, {"children", Json::array({marker("M1"), off})}},
                                          marker("M2")})}};
    }
    /// d.startMarkers markers 2 units apart along x, each painted through its own colour piece.
    static Json MarkerRow(const SectionDesc& d) {
        Json markers = Json::array();
        for (int i = 0; i < d.startMarkers; ++i) {
            const std::string id = "marker" + std::to_string(i);
            markers.push_back({{"name", "Marker" + std::to_string(i)},
                               {"id", id},
                               {"position", {2.f * static_cast<float>(i), 0.f, d.startZ}},
                               {"components", Json::array({{{"$type", "StartMarker"}, {"color", "#" + id}},
                                                           {{"$type", "ColorRopeString"}, {"color", "white"}}})}});
        }
        return {{"name", "StartArea"}, {"id", "startArea"}, {"children", markers}};
    }

    static Json SectionJson(const SectionDesc& d) {
        auto paths = [](const std::vector<std::string>& names) {
            Json out = Json::array();
            for (const auto& n : names) out.push_back("parts/" + n + ".json");
            return out;
        };
        Json builder = {{"$type", "SectionBuilder"},
                        {"elligibleStarts", paths(d.starts)},
                        {"elligibleTransitionsTo3", paths(d.to3)},
                        {"elligibleTransitionsTo2", paths(d.to2)},
                        {"elligibleWin", paths(d.wins)},
                        {"elligiblePartPickups", paths(d.pickups)},
                        {"positionStart", "#pStart"}};
        Json children = Json::array();
        children.push_back({{"name", "Builder"}, {"id", "builder"}, {"components", Json::array({builder})}});
        children.push_back({{"name", "Start"}, {"id", "pStart"}, {"position", {0.f, 0.f, d.startZ}}});
        if (d.hasTo3Point) {
            children.push_back({{"name", "T3"}, {"id", "pT3"}, {"position", {0.f, 0.f, d.to3Z}}});
            children[0]["components"][0]["positionTransitionTo3"] = "#pT3";
        }
        if (d.hasTo2Point) {
            children.push_back({{"name", "T2"}, {"id", "pT2"}, {"position", {0.f, 0.f, d.to2Z}}});
            children[0]["components"][0]["positionTransitionTo2"] = "#pT2";
        }
        if (d.hasWinPoint) {
            children.push_back({{"name", "Win"}, {"id", "pWin"}, {"position", {0.f, 0.f, d.winZ}}});
            children[0]["components"][0]["positionWin"] = "#pWin";
        }
        Json slots = Json::array();
        for (size_t i = 0; i < d.pickupZ.size(); ++i) {
            const std::string id = "pPick" + std::to_string(i);
            children.push_back({{"name", "Pick" + std::to_string(i)}, {"id", id}, {"position", {3.f, 0.f, d.pickupZ[i]}}});
            slots.push_back("#" + id);
        }
        children[0]["components"][0]["positionPickups"] = slots;
        children.push_back(d.startMarkers >= 0 ? MarkerRow(d) : DefaultStartArea());
        for (const Json& extra : d.extraChildren) children.push_back(extra);
        Json section = {{"$type", "Section"}, {"difficulty", 1}, {"builder", "#builder"}, {"startPosition", "#startArea"}};
        if (d.opponentSpeedRatio >= 0.f) section["opponentSpeedRatio"] = d.opponentSpeedRatio;
        return {{"name", d.name}, {"components", Json::array({section})}, {"children", children}};
    }

    /// The template described by `d`, kept alive by the fixture.
    engine::SceneObject* Template(const SectionDesc& d) { return TemplateFrom(SectionJson(d)); }
    engine::SceneObject* TemplateFrom(const Json& root) {
        std::vector<engine::AssetProblem> problems;
        auto t = db.ParseTemplate(Json{{"$type", "Template"}, {"root", root}}.dump(), "sections/test.json", problems);
        std::string text;
        for (const auto& problem : problems) text += problem.ToString() + "\n";
        // Warnings too: an unknown member is a typo in the fixture.
        EXPECT_TRUE(problems.empty()) << text;
        if (!t) return nullptr;
        templates.push_back(std::move(t));
        return templates.back().get();
    }

    /// A live copy of the template under the game root (not set up).
    Section* Create(const SectionDesc& d) { return CreateFrom(Template(d)); }
    Section* CreateFrom(engine::SceneObject* tmpl) {
        if (!tmpl) return nullptr;
        engine::SceneObject* copy = engine::Instantiate(*tmpl, &game->GetTransform());
        return copy ? copy->Find<Section>() : nullptr;
    }
    /// A live copy set up with a generator seeded `seed`; null, with a test failure, when the
    /// copy or its set-up fails or the set-up logs an error.
    Section* CreateSetUp(const SectionDesc& d, std::int32_t seed) {
        Section* s = Create(d);
        if (!s) {
            ADD_FAILURE() << "the section " << d.name << " could not be copied";
            return nullptr;
        }
        ORV::UvelToolkit::RandomGenerator random(seed);
        engine::LogCapture log;
        const bool ready = s->Setup(&def, random);
        EXPECT_TRUE(ready) << "the section " << d.name << " could not be set up";
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
        return ready ? s : nullptr;
    }

    /// Name of the part built under the anchor point `point` of `section`, or "" when none.
    static std::string PartAt(const Section& section, const char* point) {
        const engine::Transform* p = section.GetTransform().Find(point);
        if (!p || p->ChildCount() == 0) return "";
        return p->Child(0).GetSceneObject().Name();
    }

    /// Writes `text` to `rel` in the pack's folder (for the database to load).
    void Write(const std::string& rel, const std::string& text) { folder.Write(rel, text); }
    /// Writes the template described by `d` to `rel`.
    void WriteSection(const std::string& rel, const SectionDesc& d) {
        Write(rel, Json{{"$type", "Template"}, {"root", SectionJson(d)}}.dump());
    }
    engine::AssetDatabase& Database() { return db; }

    engine::Scene scene;
    CoreDef def;
    engine::SceneObject* game = nullptr;

private:
    void WritePart(const std::string& file, const Json& root) {
        Write("parts/" + file + ".json", Json{{"$type", "Template"}, {"root", root}}.dump());
    }
    static Json Ground(const std::string& layer) {
        // Top at y = 0, from z -10 to 110 relative to the start part.
        return {{"name", "Ground"},
                {"layer", layer},
                {"position", {0.f, -0.1f, 50.f}},
                {"components", Json::array({{{"$type", "BoxCollider"}, {"size", {10.f, 0.2f, 120.f}}}})}};
    }
    void WriteParts() {
        for (const char* name : {"StartA", "StartB"}) {
            Json children = Json::array({Socket("S0"), Socket("S1"), Socket("S2"), Socket("S3")});
            if (std::string(name) == "StartA") children.push_back(Ground("Ground"));
            WritePart(name == std::string("StartA") ? "start_a" : "start_b", {{"name", name}, {"children", children}});
        }
        for (const char* layer : {"Ground", "PathFindingPath", "Default"})
            WritePart(std::string("start_ground_") + layer,
                      {{"name", std::string("Start_") + layer},
                       {"children", Json::array({Socket("S0"), Socket("S1"), Socket("S2"), Socket("S3"), Ground(layer)})}});
        for (const char* name : {"T3A", "T3B"}) {
            Json children = Json::array({Socket("A0"), Socket("A1"), Socket("A2")});
            for (int i = 0; i < 3; ++i) children[i]["id"] = "a" + std::to_string(i);
            if (std::string(name) == "T3A") children.push_back(Socket("Unlisted"));
            WritePart(name == std::string("T3A") ? "t3_a" : "t3_b",
                      {{"name", name},
                       {"components", Json::array({{{"$type", "Transition"}, {"anchors", {"#a0", "#a1", "#a2"}}}})},
                       {"children", children}});
        }
        for (const char* name : {"T2A", "T2B"}) {
            Json children = Json::array({Socket("B0"), Socket("B1")});
            for (int i = 0; i < 2; ++i) children[i]["id"] = "b" + std::to_string(i);
            WritePart(name == std::string("T2A") ? "t2_a" : "t2_b",
                      {{"name", name},
                       {"components", Json::array({{{"$type", "Transition"}, {"anchors", {"#b0", "#b1"}}}})},
                       {"children", children}});
        }
        WritePart("win_a", {{"name", "WinA"}, {"children", Json::array({{{"name", "Marker"}, {"components", Json::array({{{"$type", "WinMarker"}}})}}})}});
        WritePart("win_b", {{"name", "WinB"}, {"components", Json::array({{{"$type", "WinMarker"}}})}});
        WritePart("win_empty", {{"name", "WinEmpty"}});
        for (const char* name : {"PickA", "PickB"})
            WritePart(name == std::string("PickA") ? "pick_a" : "pick_b",
                      {{"name", name},
                       {"components", Json::array({{{"$type", "PickupsUpdater"}}})},
                       {"children", Json::array({Pickup(0), Pickup(1), Pickup(2), Pickup(3)})}});
        WritePart("deco_a", {{"name", "DecoA"}});
        WritePart("deco_b", {{"name", "DecoB"}});
    }

    tr::test::TempFolder folder{"tr-sections"};
    engine::AssetDatabase db;
    std::vector<std::unique_ptr<engine::SceneObject>> templates;
};

}  // namespace sectiontest

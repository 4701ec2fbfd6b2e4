// The cable, socket and door pieces read from template files the way the content pack writes
// them: every listed field reaches the component, references land inside the copy, and the
// copies work together (a cable laid from a loaded socket plugs into a loaded door socket).
#include <gtest/gtest.h>

#include <cmath>

#include "CableFixture.h"
#include "engine/assets/AssetDatabase.h"
#include "game/race/StartMarker.h"
#include "game/race/TriggerCancel.h"
#include "game/race/WinMarker.h"
#include "game/race/WinTrigger.h"
#include "support/TempFolder.h"

namespace cabletest {
namespace {

// Writes small template files to a temporary folder, loads them through an asset database and
// copies them into the cable scene, checking each copy's fields and references before the copies
// are used together. Files are written before the first Load, which opens the database. Sockets
// and doors are copied under the level and the cable under the solver; the cable is then laid,
// pinned and given a length before it is plugged into the door socket. Rotations are compared by
// the absolute dot product, because a quaternion and its negative are the same rotation.
bool SameQuat(const engine::Quaternion& a, const engine::Quaternion& b) {
    return std::abs(glm::dot(a, b)) > 1.f - 1e-5f;
}

class CableTemplates : public CableScene {
protected:
    void TearDown() override {
        // The database exists only once Load has been called; resetting an empty pointer does
        // nothing.
        db.reset();
        CableScene::TearDown();
    }
    void Write(const std::string& path, const std::string& text) { folder.Write(path, text); }
    engine::SceneObject* Load(const std::string& path) {
        // Opened on the first call and shared by later ones, so templates that refer to one
        // another are resolved by the same database.
        if (!db) db = std::make_unique<engine::AssetDatabase>(folder.path);
        auto r = db->TryLoadTemplate(path);
        // Each loading problem fails the test, but the value is still returned, so the caller has
        // to check it for null.
        for (const auto& p : r.problems) ADD_FAILURE() << p.ToString();
        return r.value;
    }

    tr::test::TempFolder folder{"tr-cable"};
    std::unique_ptr<engine::AssetDatabase> db;
};

TEST_F(CableTemplates, LoadedPiecesKeepTheirFieldsAndWorkTogether) {
    // This is the rope blueprint at the folder's root, which the template t/cable.json names in
    // its blueprintBase field; the two files share a name but not a path.
    Write("cable.json", R"({"$type": "lumo.RopeBlueprint", "thickness": 0.125, "resolution": 1, "pooledParticles": 150})");
    // A reference such as #cable names an object by its id, and the type of the field picks the
    // component on it. The same id therefore serves the rope, the tube and the mesh renderer
    // fields.
    Write("t/cable.json", R"({"$type": "Template", "root": {"name": "Cable", "id": "cable",
        "components": [{"$type": "lumo.Rope"}, {"$type": "lumo.RopeTube", "thicknessScale": 2}, {"$type": "MeshRenderer"},
                       {"$type": "OrvLumoRope", "rope": "#cable", "blueprintBase": "cable.json", "meshRenderers": ["#cable"],
                        "colorRopeString": "#piece", "endRope": "#plug", "ropeExtrudedRenderer": "#cable"}],
        "children": [
          {"name": "Piece", "id": "piece", "components": [{"$type": "MeshRenderer"},
                       {"$type": "ColorRopeString", "matType": 2, "meshRenderers": ["#piece"]}]},
          {"name": "Plug", "id": "plug", "components": [{"$type": "lumo.ColliderWrapper"},
                       {"$type": "lumo.RigidBodyWrapper", "mass": 0.05},
                       {"$type": "EndRope", "lumoCollider": "#plug", "rope": "#cable", "forcedRotation": [0, 180, 0]}]}]}})");
    Write("t/socket.json", R"({"$type": "Template", "root": {"name": "Socket", "id": "socket",
        "components": [{"$type": "BoxCollider", "isTrigger": true}, {"$type": "lumo.ColliderWrapper"},
                       {"$type": "NewAnchorTrigger", "lengthNewAnchor": 7.5, "lumoCollider": "#socket",
                        "anchorOffset": [0, 0.25, 0], "color": "#colour", "fakePlug": "#fake", "eliminationStep": 1}],
        "children": [{"name": "Colour", "id": "colour", "components": [{"$type": "ColorRopeString", "color": "red"}]},
                     {"name": "FakePlug", "id": "fake"}]}})");
    // The gate starts open so that plugging in has a visible effect: it must close and its box
    // must start to block.
    Write("t/gate.json", R"({"$type": "Template", "root": {"name": "Gate", "id": "gate", "position": [0, 0, 8],
        "components": [{"$type": "Door", "anim": "#leaf", "isOpen": true, "blockingCollider": "#gate"},
                       {"$type": "BoxCollider", "size": [4, 2, 0.5]}],
        "children": [{"name": "Leaf", "id": "leaf", "components": [{"$type": "Animator"}]}]}})");
    // The gate comes in as a nested template, and the doors list reaches it through the id given
    // at the place of nesting. The test never loads t/gate.json directly.
    Write("t/doorsocket.json", R"({"$type": "Template", "root": {"name": "DoorSocket", "id": "door", "position": [2, 0, 3],
        "components": [{"$type": "BoxCollider", "isTrigger": true}, {"$type": "lumo.ColliderWrapper"},
                       {"$type": "ColorListRopeString", "colors": ["blue", "red"]}, {"$type": "Animator"},
                       {"$type": "DoorTrigger", "doors": ["#gate"], "acceptColors": "#door", "lumoCollider": "#door",
                        "winTrigger": true, "anim": "#door"}],
        "children": [{"$template": "t/gate.json", "id": "gate"}]}})");
    // The null entry in triggersToCancel must survive loading as an element, which the size check
    // further down relies on.
    Write("t/markers.json", R"({"$type": "Template", "root": {"name": "Markers", "id": "m",
        "components": [{"$type": "StartMarker", "color": "#m"}, {"$type": "ColorRopeString"},
                       {"$type": "TriggerCancel", "triggersToCancel": [null]}, {"$type": "WinTrigger"}, {"$type": "WinMarker"}]}})");

    engine::SceneObject* cableT = Load("t/cable.json");
    engine::SceneObject* socketT = Load("t/socket.json");
    engine::SceneObject* doorT = Load("t/doorsocket.json");
    engine::SceneObject* markersT = Load("t/markers.json");
    // Load can return null, and everything below copies these four templates.
    ASSERT_TRUE(cableT && socketT && doorT && markersT);

    engine::SceneObject* socketObject = engine::Instantiate(*socketT, &level->GetTransform());
    auto* socket = socketObject->Find<NewAnchorTrigger>();
    EXPECT_FLOAT_EQ(socket->lengthNewAnchor, 7.5f);
    EXPECT_EQ(socket->lumoCollider.Get(), socketObject->Find<lumo::ColliderWrapper>());
    EXPECT_EQ(socket->anchorOffset, Vector3(0.f, 0.25f, 0.f));
    EXPECT_EQ(socket->eliminationStep, 1);
    // Red is in the scene's colour definition and also in the door socket's accepted list, so the
    // cable can be both painted and plugged in later.
    EXPECT_EQ(socket->color->color, "red");
    EXPECT_EQ(socket->fakePlug.Get(), socketObject->FindChild("FakePlug"));

    engine::SceneObject* doorObject = engine::Instantiate(*doorT, &level->GetTransform());
    auto* door = doorObject->Find<DoorTrigger>();
    ASSERT_EQ(door->doors.size(), 1u);
    Door* gate = door->doors[0].Get();
    ASSERT_NE(gate, nullptr);
    // The gate belongs to this copy of the door socket, so switching it leaves the template's own
    // gate alone.
    EXPECT_TRUE(gate->GetSceneObject().IsDescendantOf(*doorObject));
    EXPECT_TRUE(gate->isOpen);
    EXPECT_FALSE(gate->blockingCollider->IsEnabled());  // open at creation: the way is free
    EXPECT_TRUE(door->winTrigger);
    // Order is kept, and so is blue, although the scene defines only green and red.
    EXPECT_EQ(door->acceptColors->colors, (std::vector<std::string>{"blue", "red"}));

    engine::SceneObject* markers = engine::Instantiate(*markersT, &level->GetTransform());
    EXPECT_EQ(markers->Find<StartMarker>()->color.Get(), markers->Find<ColorRopeString>());
    EXPECT_EQ(markers->Find<TriggerCancel>()->triggersToCancel.size(), 1u);
    EXPECT_NE(markers->Find<WinTrigger>(), nullptr);
    EXPECT_NE(markers->Find<WinMarker>(), nullptr);

    // A cable copied from the loaded template, laid from the loaded socket, plugged in.
    engine::SceneObject* cableObject = engine::Instantiate(*cableT, &solver->GetTransform());
    // From here on the steps follow LayCable by hand, so that the loaded cable is used in place of
    // the fixture's template.
    auto* cable = cableObject->Find<OrvLumoRope>();
    ASSERT_NE(cable->endRope.Get(), nullptr);
    EXPECT_EQ(cable->endRope->Rope(), cable);
    EXPECT_TRUE(cable->endRope->GetSceneObject().IsDescendantOf(*cableObject));
    EXPECT_TRUE(SameQuat(cable->endRope->ForcedRotation(), engine::math::Euler({0.f, 180.f, 0.f})));
    EXPECT_FLOAT_EQ(cable->ropeExtrudedRenderer->thicknessScale, 2.f);

    lumo::ColliderWrapper* racer = Holder("Racer", {0.f, 0.f, 3.f});
    socket->SetCurrentRope(cable);
    // Init comes before Pin and ChangeLength, because both of those only log a message while the
    // cable is not laid.
    cable->Init(std::vector<Vector3>{{0, 1, 0}, {0, 1, -8}, {0, 0, 0}}, socket->color->color);
    cable->Pin(racer, Vector3(0.f), socket->lumoCollider.Get(), socket->anchorOffset);
    // The ends are about 3 apart, so a rest length of 4 leaves the cable slack and the pins under
    // no pull.
    cable->ChangeLength(4.f);
    EXPECT_EQ(cable->colorRopeString->color, "red");
    // The file's matType of 2 selects the anchor material, and the material itself comes from the
    // scene's definition through the colour name given to Init.
    EXPECT_EQ(cable->colorRopeString->meshRenderers[0]->SharedMaterial(), Colour("red").AnchorMat.Get());
    // Fatal, since plugging in a refused cable would make the checks that follow meaningless.
    ASSERT_TRUE(door->CanAccept(cable));
    door->Plug(*cable, *socket);
    // Plugging in switches the door instead of simply opening it, so a gate that began open ends
    // up closed and its collider comes on.
    EXPECT_FALSE(gate->isOpen);
    EXPECT_TRUE(gate->blockingCollider->IsEnabled());
    Frames(3);
    // Three is also the count right after Pin with a plug: racer-side end, socket end and the
    // plug's own pin. After plugging in and three frames the cable must still be held by as many.
    EXPECT_EQ(ActivePins(*cable).size(), 3u);
}

}  // namespace
}  // namespace cabletest

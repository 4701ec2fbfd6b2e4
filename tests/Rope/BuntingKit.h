#pragma once
// A garland strung between two posts, built in code the way the pack's bunting template builds
// it: a MyRope held at both posts, drawn as a line, and optionally flags (short hanging Ropes
// drawn by rope renderers) hung along it. The garland's object is made inactive and switched on
// by Hang(), so the fields can be changed in between. The flag template and everything in the
// scene must outlive the scene's use of them.
#include <utility>

#include "Rope/MyRope.h"
#include "Rope/MyRopeGraphics.h"
#include "Rope/Rope.h"
#include "Rope/RopeBunting.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

namespace ropetest {

struct BuntingKit {
    /// Posts at (+-halfSpan, height, 0); `nodes` nodes `distance` apart; gravity as the pack's.
    BuntingKit(engine::Scene& scene, float halfSpan, float height, int nodes, float distance) {
        left = scene.CreateObject("Left");
        left->GetTransform().SetPosition({-halfSpan, height, 0.f});
        right = scene.CreateObject("Right");
        right->GetTransform().SetPosition({halfSpan, height, 0.f});
        object = scene.CreateObject("Bunting");
        object->SetActive(false);
        garland = object->AddComponent<Rope::MyRope>();
        garland->origin = &left->GetTransform();
        garland->end = &right->GetTransform();
        garland->nbNodes = nodes;
        garland->nodeDistance = distance;
        garland->gravity = {0.f, -0.2f, 0.f};
        line = object->AddComponent<engine::LineRenderer>();
        auto* graphics = object->AddComponent<Rope::MyRopeGraphics>();
        graphics->SetRope(garland);
        graphics->SetLine(line);
    }
    /// Flags of 3 nodes on every `nodesPerFlag`-th node, their boxes found through `query`.
    Rope::RopeBunting* AddFlags(int nodesPerFlag, Rope::SphereQuery query) {
        flag.AddComponent<engine::VerletRopeRenderer>();
        auto* flagRope = flag.AddComponent<Rope::Rope>();
        flagRope->totalNodes = 3;
        flagRope->origin = &flag.GetTransform();
        flagRope->SetOverlapQuery(std::move(query));
        bunting = object->AddComponent<Rope::RopeBunting>();
        bunting->rope = garland;
        bunting->flagPrefab = &flag;
        bunting->nodesPerFlag = nodesPerFlag;
        return bunting;
    }
    void Hang() { object->SetActive(true); }

    engine::SceneObject flag{"Flag"};  // the flags' template
    engine::SceneObject* left = nullptr;
    engine::SceneObject* right = nullptr;
    engine::SceneObject* object = nullptr;
    Rope::MyRope* garland = nullptr;
    engine::LineRenderer* line = nullptr;
    Rope::RopeBunting* bunting = nullptr;
};

}  // namespace ropetest

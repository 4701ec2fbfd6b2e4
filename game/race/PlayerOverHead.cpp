/*
 * Both callbacks reach the racer through player and its charac. The first frame sets whether the
 * object is active; physics steps then turn and rewrite the label until the racer is out or has
 * won, and no later step shows it again.
 */
#include "game/race/PlayerOverHead.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/race/Player.h"

std::string PlayerOverHead::Label(float maxRopeSize) {
    // The integer cast keeps to_string from printing decimals, so 0.9 reads "0m".
    return std::to_string(static_cast<long long>(std::trunc(maxRopeSize))) + "m";
}

void PlayerOverHead::OnFirstFrame() {
    const Player* p = player.Get();
    const Character* c = p ? p->charac.Get() : nullptr;
    GetSceneObject().SetActive(c && c->isPlayer());
}

void PlayerOverHead::OnPhysicsStep() {
    const Player* p = player.Get();
    const Character* c = p ? p->charac.Get() : nullptr;
    engine::TextMesh* label = text.Get();
    if (!c) return;
    if (!c->isAlive || c->Won()) {
        if (label) label->text = "0";
        GetSceneObject().SetActive(false);
        return;
    }
    // Taking the camera's direction, not its position, keeps the label parallel to the screen.
    if (const engine::Camera* camera = engine::Camera::MainIn(GetScene()))
        GetTransform().SetRotation(engine::math::LookRotation(camera->GetTransform().Forward()));
    if (label) label->text = Label(c->maxRopeSize);
}

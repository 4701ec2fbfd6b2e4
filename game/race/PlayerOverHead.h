#pragma once
// The player's maximum cable length as a label floating over its head, facing the camera. Shown
// only on the player's racer, and hidden once the racer is eliminated or has won.
#include "engine/core/Object.h"
#include "engine/render/TextMesh.h"
#include "game/core/CoreBehaviour.h"

class Player;

class PlayerOverHead : public CoreBehaviour {
public:
    /// "13m" for a maximum of 13.9 (truncated towards zero).
    static std::string Label(float maxRopeSize);

    Player* GetPlayer() const { return player.Get(); }
    void SetPlayer(Player* p) { player = p; }
    engine::TextMesh* Text() const { return text.Get(); }
    void SetText(engine::TextMesh* t) { text = t; }

    template <class V> void Visit(V& v) {
        v("player", player);
        v("text", text);
    }

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    engine::Ref<Player> player;
    engine::Ref<engine::TextMesh> text;
};

#pragma once
// The game's definition assets: the game definition (players, colours, timings, currencies,
// progression) and the progression (levels and the section pool). Designers fill them in;
// nothing writes to them at run time.
#include <cstdint>
#include <string>
#include <vector>

#include "Toolkit/RandomPoolUtils.h"
#include "engine/assets/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "game/race/RopeColors.h"

struct PlayerDef {
    engine::Ref<engine::SceneObject> prefab;  // the player's racer template
    float maxMoveSpeed = 7.f;                 // units per second, without a cable it may lose
    float maxMoveSpeedWithCable = 10.f;       // units per second
    engine::AnimationCurve moveSpeedCurve;    // input strength (0..1) -> factor of the top speed
    bool camFollow = false;
    bool loseCableOnRelease = true;
    float ropeBackSpeed = 10.f;    // cable units per second a socket reels in
    float ropeUnwindSpeed = 10.f;  // cable units per second towards the target length

    template <class V> void Visit(V& v) {
        v("prefab", prefab);
        v("maxMoveSpeed", maxMoveSpeed);
        v("maxMoveSpeedWithCable", maxMoveSpeedWithCable);
        v("moveSpeedCurve", moveSpeedCurve);
        v("camFollow", camFollow);
        v("loseCableOnRelease", loseCableOnRelease);
        v("ropeBackSpeed", ropeBackSpeed);
        v("ropeUnwindSpeed", ropeUnwindSpeed);
    }
};

struct AIDef {
    engine::Ref<engine::SceneObject> prefab;  // a computer racer's template
    float maxMoveSpeed = 7.f;
    float maxMoveSpeedWithCable = 10.f;
    // Factor on the opponents' top speeds on the levels where they are held back (the first
    // two): those levels teach the game, and a rival that takes the player's socket ends them.
    float heldBackSpeedRatio = 1.f;

    template <class V> void Visit(V& v) {
        v("prefab", prefab);
        v("maxMoveSpeed", maxMoveSpeed);
        v("maxMoveSpeedWithCable", maxMoveSpeedWithCable);
        v("heldBackSpeedRatio", heldBackSpeedRatio);
    }
};

struct CoreCurrenciesDef {
    std::int32_t currencyMultiplier = 0;
    template <class V> void Visit(V& v) { v("currencyMultiplier", currencyMultiplier); }
};

/// What the player's racer scores in a level. Only the player scores; the level's score becomes
/// the coins offered at victory and the best score kept in the saved data. Every value defaults
/// to 0, so a definition that sets none keeps every level's score at 0.
struct CoreScoreDef {
    std::int32_t pointsPerAnchor = 0;      // each socket the player takes
    std::int32_t pointsPerPickup = 0;      // each cable-length pickup the player takes
    std::int32_t winBonus = 0;             // on winning the level
    std::int32_t winBonusPerOpponent = 0;  // on winning, for each opponent of the level

    template <class V> void Visit(V& v) {
        v("pointsPerAnchor", pointsPerAnchor);
        v("pointsPerPickup", pointsPerPickup);
        v("winBonus", winBonus);
        v("winBonusPerOpponent", winBonusPerOpponent);
    }
};

/// A weighted section difficulty of a level's draw.
struct DifficultyPoolElem : ORV::UvelToolkit::RandomPoolElement<int> {};

struct LevelDef {
    std::int32_t levelCount = 0;   // consecutive level indices governed by this definition
    std::int32_t sectionCount = 0; // sections of a level, initial and final included
    std::vector<DifficultyPoolElem> randomDiffPool;
    std::vector<DifficultyPoolElem> randomDiffPoolAlt;  // used at odd positions when not empty
    std::vector<engine::Ref<engine::SceneObject>> forcedSections;

    template <class V> void Visit(V& v) {
        v("levelCount", levelCount);
        v("sectionCount", sectionCount);
        v("randomDiffPool", randomDiffPool);
        v("randomDiffPoolAlt", randomDiffPoolAlt);
        v("forcedSections", forcedSections);
    }
};

class ProgressionDef : public engine::Asset {
public:
    bool replaySameLevelsAfterGameOver = true;
    bool removePreviousSectionsForNextGame = false;
    std::vector<LevelDef> levels;
    engine::Ref<engine::SceneObject> initialSection;
    engine::Ref<engine::SceneObject> finalSection;
    std::vector<engine::Ref<engine::SceneObject>> sections;
    // Folders of section templates, relative to the asset root; read by authoring tools only.
    std::vector<std::string> sectionDirs{"sections"};

    template <class V> void Visit(V& v) {
        v("replaySameLevelsAfterGameOver", replaySameLevelsAfterGameOver);
        v("removePreviousSectionsForNextGame", removePreviousSectionsForNextGame);
        v("levels", levels);
        v("initialSection", initialSection);
        v("finalSection", finalSection);
        v("sections", sections);
        v("sectionDirs", sectionDirs);
    }
};

class CoreDef : public engine::Asset {
public:
    PlayerDef player;
    AIDef ai;
    std::vector<RopeColors> ropeColors;
    float pickupRespawnDelay = 1.2f;  // seconds
    std::string playerColor = "green";
    float sectionEndingDuration = 0.5f;
    float sectionTransitionDuration = 1.f;
    float maxReviveDuration = 5.f;  // seconds
    CoreCurrenciesDef currencies;
    bool showHumanHand = false;
    CoreScoreDef score;

    ProgressionDef* GetProgression() const { return progression.Get(); }
    /// The level definition governing `index`: the last one whose range starts at or before it;
    /// the first one for a negative index. Null (with an error) for an empty list.
    const LevelDef* GetLevel(std::int64_t index) const;
    /// Authoring aid (colour picker); nothing at run time.
    std::vector<std::string> GetAllColors() const { return {}; }

    template <class V> void Visit(V& v) {
        v("player", player);
        v("ai", ai);
        v("ropeColors", ropeColors);
        v("pickupRespawnDelay", pickupRespawnDelay);
        v("playerColor", playerColor);
        v("sectionEndingDuration", sectionEndingDuration);
        v("sectionTransitionDuration", sectionTransitionDuration);
        v("maxReviveDuration", maxReviveDuration);
        v("currencies", currencies);
        v("progression", progression);
        v("showHumanHand", showHumanHand);
        v("score", score);
    }

private:
    engine::Ref<ProgressionDef> progression;
};

/// Read by nothing; the application controller holds one.
class MetaDef : public engine::Asset {
public:
    template <class V> void Visit(V&) {}
};

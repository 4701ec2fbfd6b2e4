#pragma once
// The in-game screen: the level number, the race score, the section bar with the player's
// progress along the course, a quit button that asks first, and the bubbles that count the
// player's cable pick-ups over its racer.
//
// The root controller shows it when a race starts and after a revive, and clears
// initRopeCountUp when the game returns to the menu so that each new level's racer is
// subscribed to once. Quitting freezes the race (time scale 0) while the question is open; any
// answer unfreezes it, and a yes shows an interstitial and then goes back to the menu. The back
// key asks the same question (and, with the question open, answers no).
//
// Pick-up bubbles: pick-ups closer together than reuseSizeUpDelay seconds of game time count up
// one bubble (1, 2, 3 ...); after a longer pause a fresh bubble starts from 1. Bubbles come from
// the pool and go back to it when the screen is shown again.
#include <cstdint>

#include "Toolkit/UI/UIAlignToWorld.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIConfirmPopup.h"
#include "game/screens/UILevelSectionsProgression.h"
#include "game/screens/UIMenu.h"
#include "game/screens/UIWidgetBinding.h"

class Character;
class ScoreController;

class UICoreGame : public UIMenu {
public:
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> level;   // saved level index + 1
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> score;
    engine::Ref<UILevelSectionsProgression> sectionsProgression;
    engine::Ref<UIConfirmPopup> quitConfirmPopup;
    engine::Ref<engine::Transform> spawnCont;                           // parent of the bubbles
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> poppingSizeUpPrefab;  // pooled
    float reuseSizeUpDelay = 0.5f;                                      // seconds of game time
    engine::Ref<engine::ui::Button> quitButton;
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableGauge> raceProgress;  // the course run so far; may be empty

    // Runtime.
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> poppingSizeUp;  // the bubble in use
    engine::Ref<ORV::UvelToolkit::UIAlignToWorldTarget> alignToTarget;      // its world aligner
    double sizeUpTime = 0.0;   // game time of the last pick-up counted
    int sizeUpValue = 0;       // pick-ups counted by the bubble in use
    bool initRopeCountUp = false;  // the current player's pick-up event is subscribed to

    UICoreGame() = default;
    UICoreGame(const UICoreGame& o)
        : UIMenu(o), level(o.level), score(o.score), sectionsProgression(o.sectionsProgression),
          quitConfirmPopup(o.quitConfirmPopup), spawnCont(o.spawnCont), poppingSizeUpPrefab(o.poppingSizeUpPrefab),
          reuseSizeUpDelay(o.reuseSizeUpDelay), quitButton(o.quitButton), raceProgress(o.raceProgress) {}
    ~UICoreGame() override { Unsubscribe(); }

    template <class V> void Visit(V& v) {
        UIMenu::Visit(v);
        v("level", level);
        v("score", score);
        v("sectionsProgression", sectionsProgression);
        v("quitConfirmPopup", quitConfirmPopup);
        v("spawnCont", spawnCont);
        v("poppingSizeUpPrefab", poppingSizeUpPrefab);
        v("reuseSizeUpDelay", reuseSizeUpDelay);
        v("quitButton", quitButton);
        v("raceProgress", raceProgress);
    }

    /// Shows the menu, counts the level number to the saved index + 1, resets the score, rebuilds
    /// the section bar, subscribes to the current player's pick-ups once, and sends every bubble
    /// back to its pool.
    void Show() override;
    /// Hiding the screen while the quit question freezes the race unfreezes it.
    void Hide() override;
    /// The back key asks whether to quit.
    bool OnBack() override;

    /// The quit button: freezes the race and asks; yes: interstitial, then back to the menu.
    void TryQuit();
    /// A pick-up of the player's racer.
    void OnRopeCountUp();

protected:
    /// Follows the score, sets the section bar up and wires the quit button.
    void OnSetup() override;
    void OnFrame() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void OnScore();
    void Unfreeze();
    float RaceProgress() const;
    void Unsubscribe();

    UIClickBinding quitClick;
    engine::Ref<ScoreController> subscribedScore;
    engine::EventToken scoreToken = 0;
    engine::Ref<Character> subscribedRacer;
    engine::EventToken pickupToken = 0;
    bool frozeTime = false;  // the quit question has the race frozen
};

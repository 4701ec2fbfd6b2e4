// The pack's screen templates with a widget taken away: a field left empty is one warning, given
// at set-up (when the screens load, before any of them is shown), that names the field and what
// the screen cannot do, and the screen still shows and takes the back key; a field naming an object the template does not have is
// refused at load with the file and the JSON pointer of the field.
#include <fstream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "game/core/CoreDef.h"

namespace screenstest {
namespace {

struct MissingWidget {
    const char* file;       // under assets/ui
    const char* component;  // the screen's type
    const char* field;
};

const MissingWidget CASES[] = {
    {"main_menu.json", "UIMainMenu", "playButton"},          {"main_menu.json", "UISettings", "gdprButton"},
    {"in_game.json", "UICoreGame", "quitButton"},            {"in_game.json", "UICoreGame", "quitConfirmPopup"},
    {"in_game.json", "UIConfirmPopup", "confirmButton"},     {"victory.json", "UIVictory", "continueCoins"},
    {"victory.json", "UIVictory", "continueNoCoins"},        {"game_over.json", "UIGameOver", "retryButton"},
    {"game_over.json", "UIGameOver", "reviveButton"},
};

/// The component record of type `type` that has `field`, anywhere in `j`; null when none.
engine::Json* FindComponent(engine::Json& j, const std::string& type, const std::string& field, std::string& pointer,
                            const std::string& at = "") {
    if (j.is_object()) {
        if (j.value("$type", "") == type && j.contains(field)) {
            pointer = at + "/" + field;
            return &j;
        }
        for (auto& [name, value] : j.items())
            if (engine::Json* found = FindComponent(value, type, field, pointer, at + "/" + name)) return found;
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            if (engine::Json* found = FindComponent(j[i], type, field, pointer, at + "/" + std::to_string(i))) return found;
    }
    return nullptr;
}

class ScreenTemplates : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        core->def = &def;  // the in-game screen reads the level's definition as it shows
    }
    engine::Json Read(const std::string& file) {
        std::ifstream in(db.Root() / "ui" / file);
        return engine::Json::parse(in, nullptr, false);
    }
    engine::AssetDatabase db{engine::AssetDatabase::DefaultRoot()};
    CoreDef def;
};

TEST_F(ScreenTemplates, AnEmptyWidgetFieldIsOneWarningAndTheScreenStillWorks) {
    for (const MissingWidget& c : CASES) {
        SCOPED_TRACE(std::string(c.file) + " " + c.component + "." + c.field);
        engine::Json j = Read(c.file);
        ASSERT_FALSE(j.is_discarded());
        std::string pointer;
        engine::Json* component = FindComponent(j, c.component, c.field, pointer);
        ASSERT_NE(component, nullptr) << "the pack's template no longer has the field";
        component->erase(c.field);
        std::vector<engine::AssetProblem> problems;
        std::unique_ptr<engine::SceneObject> screenTemplate = db.ParseTemplate(j.dump(), std::string("ui/") + c.file, problems);
        ASSERT_NE(screenTemplate, nullptr) << (problems.empty() ? "" : problems.front().ToString());

        engine::LogCapture log;
        engine::SceneObject* screenObject = engine::Instantiate(*screenTemplate, &canvas->GetTransform());
        std::vector<UIMenu*> screens;
        screenObject->FindAllInDescendants<UIMenu>(screens, true);
        ASSERT_FALSE(screens.empty());
        for (UIMenu* s : screens) s->Setup(app);
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING, std::string("no ") + c.field), 1) << "heard of at set-up";
        for (UIMenu* s : screens) {
            s->Show();
            Frames(4);
            for (int i = 0; i < 3; ++i) {
                (void)s->OnBack();
                Frames(1);
            }
        }
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING, std::string(c.component) + " on "), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING, std::string("no ") + c.field), 1);
        engine::SceneObject::Destroy(screenObject);
        Frames(1);
    }
}

TEST_F(ScreenTemplates, AWidgetFieldNamingNoObjectIsRefusedWithFileAndPointer) {
    for (const MissingWidget& c : CASES) {
        SCOPED_TRACE(std::string(c.file) + " " + c.component + "." + c.field);
        engine::Json j = Read(c.file);
        std::string pointer;
        engine::Json* component = FindComponent(j, c.component, c.field, pointer);
        ASSERT_NE(component, nullptr);
        (*component)[c.field] = "#nowhere";
        std::vector<engine::AssetProblem> problems;
        EXPECT_EQ(db.ParseTemplate(j.dump(), std::string("ui/") + c.file, problems), nullptr);
        bool named = false;
        for (const engine::AssetProblem& p : problems) {
            const std::string text = p.ToString();
            named = named || (text.find(std::string("ui/") + c.file) != std::string::npos && text.find(pointer) != std::string::npos &&
                              text.find("no object with id \"nowhere\"") != std::string::npos);
        }
        EXPECT_TRUE(named) << "want ui/" << c.file << " at " << pointer << ", got " << (problems.empty() ? "nothing" : problems.front().ToString());
    }
}

}  // namespace
}  // namespace screenstest

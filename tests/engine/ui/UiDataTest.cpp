// UI components described in template JSON: fields read through their field lists, references
// inside the template re-targeted to the copy, and bad values reported without a crash.
#include "UiTestKit.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/InputField.h"

using namespace engine;
using namespace engine::ui;

namespace {

// References such as "#play" match an "id", while the test looks children up by "name". A string
// starting with # can also be a colour, as in Play's Image, so the field's type decides how it is
// read. The enum fields are plain numbers: shape 1 is ROUNDED_RECT and alignment 4 is
// MIDDLE_CENTER.
const char* const MENU = R"({"$type": "Template", "root": {
  "name": "Menu",
  "components": [{"$type": "RectTransform"}, {"$type": "Canvas", "sortOrder": 2}, {"$type": "GraphicRaycaster"}],
  "children": [
    {"name": "Play", "id": "play", "components": [
      {"$type": "RectTransform", "anchoredPosition": [-200, 0], "sizeDelta": [200, 100]},
      {"$type": "Image", "color": "#FF0000", "shape": 1, "cornerRadius": 10},
      {"$type": "Button", "targetGraphic": "#play", "pressedColor": [0.5, 0.5, 0.5, 1]}]},
    {"name": "Sound", "components": [
      {"$type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [200, 100]},
      {"$type": "Image"},
      {"$type": "Toggle", "isOn": false, "graphic": "#check"}],
     "children": [{"name": "Check", "id": "check", "components": [
      {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"$type": "Image", "color": [0, 1, 0, 1], "raycastTarget": false}]}]},
    {"name": "Title", "components": [
      {"$type": "RectTransform", "anchoredPosition": [0, 400], "sizeDelta": [800, 200]},
      {"$type": "TextLabel", "text": "Tether", "fontSize": 90, "autoSize": true, "alignment": 4},
      {"$type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false}]}
  ]}})";

class UiData : public ui_test::UiTest {
protected:
    // The caller owns the returned template; a null result means parsing failed and problems says
    // why.
    std::unique_ptr<SceneObject> Parse(const char* text, std::vector<AssetProblem>& problems) {
        return database.ParseTemplate(text, "ui-test.json", problems);
    }
    // Templates come from the text handed to ParseTemplate, so the tests do not rely on asset
    // files at this path.
    AssetDatabase database{"/nonexistent-assets-for-ui-tests"};
};

TEST_F(UiData, TemplateCopyIsWiredToItself) {
    std::vector<AssetProblem> problems;
    std::unique_ptr<SceneObject> root = Parse(MENU, problems);
    // The message quotes the first problem, and checks for an empty list before indexing it.
    ASSERT_TRUE(root) << (problems.empty() ? "" : problems[0].ToString());
    // The copy is separate from root, which stays alive to the end of the test so that it can be
    // checked for changes.
    SceneObject* menu = Instantiate(*root);
    ASSERT_TRUE(menu);
    // The taps further down need an event system to dispatch them, and the template does not
    // contain one.
    MakeEventSystem();

    EXPECT_EQ(menu->Find<Canvas>()->sortOrder, 2);
    SceneObject* play = menu->FindChild("Play");
    Image* playImage = play->Find<Image>();
    EXPECT_EQ(playImage->color, Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(playImage->shape, ImageShape::ROUNDED_RECT);
    EXPECT_FLOAT_EQ(playImage->cornerRadius, 10.f);
    Button* button = play->Find<Button>();
    EXPECT_EQ(button->targetGraphic.Get(), playImage);  // the copy's, not the template's
    EXPECT_EQ(button->pressedColor, Color(0.5f, 0.5f, 0.5f, 1.f));

    SceneObject* sound = menu->FindChild("Sound");
    Toggle* toggle = sound->Find<Toggle>();
    Image* check = sound->FindChild("Check")->Find<Image>();
    EXPECT_FALSE(toggle->IsOn());
    // The toggle names "#check" before that child appears in the text, so references can only be
    // resolved once the whole tree has been read.
    EXPECT_EQ(toggle->graphic.Get(), check);
    // The JSON colour has an alpha of 1, so this 0 comes from the toggle being off and is kept
    // apart from the colour.
    EXPECT_EQ(check->OwnerAlpha(), 0.f);
    EXPECT_FALSE(check->raycastTarget);

    TextLabel* title = menu->FindChild("Title")->Find<TextLabel>();
    EXPECT_EQ(title->Text(), "Tether");
    EXPECT_TRUE(title->autoSize);
    EXPECT_EQ(title->alignment, TextAlign::MIDDLE_CENTER);
    EXPECT_FALSE(menu->FindChild("Title")->Find<CanvasGroup>()->blocksRaycasts);

    // The copy works: play is at (170, 480) on screen, the toggle at (370, 480).
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    Tap({170.f, 480.f});
    Tap({370.f, 480.f});
    // Still 1 after two taps: the second one landed on the toggle and did not reach Play.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toggle->IsOn());
    // The template itself was left alone.
    EXPECT_FALSE(root->FindChild("Sound")->Find<Toggle>()->IsOn());
}

// The JSON is well formed but two values have the wrong type: one number where a pair is needed,
// and a string where a number is needed. Both must be reported from a single parse, so reading
// cannot stop at the first problem, and no template is returned.
TEST_F(UiData, BadValuesAreReportedWithTheirPlace) {
    std::vector<AssetProblem> problems;
    auto root = Parse(R"({"$type": "Template", "root": {"name": "Bad", "components": [
        {"$type": "RectTransform", "sizeDelta": [1]},
        {"$type": "Image", "fillAmount": "full"}]}})",
                      problems);
    EXPECT_FALSE(root);
    std::string all;
    // Joined into one string so the checks do not depend on the order or number of the problems.
    for (auto& p : problems) all += p.ToString() + "\n";
    EXPECT_NE(all.find("sizeDelta"), std::string::npos) << all;
    EXPECT_NE(all.find("fillAmount"), std::string::npos) << all;
}

// Json has to keep insertion order for this to hold; with sorted keys anchorMax would come before
// anchorMin.
TEST_F(UiData, FieldsAreWrittenInDeclarationOrder) {
    struct Row {
        const char* type;
        std::vector<std::string> keys;
    };
    // Shared fields come first: color and raycastTarget for the graphics, interactable to
    // focusedColor for the controls. A field added to a shared list must therefore be added to
    // several rows, at the same position.
    const Row rows[] = {
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
        {"Canvas", {"scaleMode", "referenceResolution", "matchWidthOrHeight", "scaleFactor", "sortOrder"}},
        {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}},
        {"Image", {"color", "raycastTarget", "shape", "cornerRadius", "sprite", "fillMethod", "fillAmount", "fillOrigin",
                   "fillClockwise", "fadeHeight"}},
        {"Label", {"color", "raycastTarget", "text", "fontSize", "alignment", "wrap", "lineSpacing", "fontPath"}},
        {"TextLabel", {"color", "raycastTarget", "text", "fontSize", "alignment", "wrap", "lineSpacing", "fontPath",
                       "autoSize", "fontSizeMin", "fontSizeMax"}},
        {"Button", {"interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor", "focusedColor"}},
        {"Toggle", {"interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor", "focusedColor", "isOn", "graphic",
                    "group"}},
        {"InputField", {"interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor", "focusedColor", "text",
                        "textComponent", "placeholder", "characterLimit", "multiLine", "caretBlinkRate", "mask"}},
        {"EventSystem", {"dragThreshold"}},
    };
    for (const Row& row : rows) {
        const ComponentType* t = TypeRegistry::Instance().Find(row.type);
        // Checks the entry and both function pointers before they are called, and names the type
        // that lacks them.
        ASSERT_TRUE(t && t->create && t->write) << row.type;
        // The component belongs to no object and has only default values, so fields must be
        // written even when nothing has set them.
        std::unique_ptr<Component> c = t->create();
        Json out;
        JsonWriter w(out);
        t->write(*c, w);
        std::vector<std::string> keys;
        for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, row.keys) << row.type;
    }
}

}  // namespace

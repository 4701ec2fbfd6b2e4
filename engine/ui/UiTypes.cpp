/*
 * Fills the shared type registry with the user-interface component classes, each under the text
 * name by which templates and scenes refer to it.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ColumnLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"

namespace engine::ui {

void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Instance();
    // The string is the key that content is matched by, so it has to stay as it is for existing
    // files to load, even if the class is renamed.
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<GraphicRaycaster>("GraphicRaycaster");
    r.Register<EventSystem>("EventSystem");
    r.Register<Graphic>("Graphic");
    r.Register<TouchCatcher>("TouchCatcher");
    r.Register<Image>("Image");
    r.Register<Label>("Label");
    r.Register<TextLabel>("TextLabel");
    r.Register<Button>("Button");
    r.Register<Toggle>("Toggle");
    r.Register<ToggleGroup>("ToggleGroup");
    r.Register<InputField>("InputField");
    r.Register<RowLayout>("RowLayout");
    r.Register<ColumnLayout>("ColumnLayout");
}

}  // namespace engine::ui

#pragma once
// Feeds one text to several labels at once: the engine's labels and the rich text labels,
// found on the object and its active descendants unless the lists are set by hand.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"

class TextWrapper : public engine::Component {
public:
    bool autoFind = true;
    std::vector<engine::Ref<engine::ui::Label>> uiTexts;
    std::vector<engine::Ref<engine::ui::TextLabel>> tmTexts;
    bool autoFindDone = false;

    /// The last text set (not what the labels show).
    const std::string& text() const { return _text; }
    /// Stores the text, finds the labels if due, and writes it to every label.
    void SetText(std::string_view value);

    template <class V> void Visit(V& v) {
        v("autoFind", autoFind);
        v("uiTexts", uiTexts);
        v("tmTexts", tmTexts);
    }

protected:
    void OnCreate() override { FindLabelsIfDue(); }

private:
    void FindLabelsIfDue();
    std::string _text;
};

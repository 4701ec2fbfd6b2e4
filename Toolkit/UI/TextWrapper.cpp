/*
 * Fans one string out to two label lists, filled by a single search at creation or at the first
 * SetText, whichever comes first.
 */
#include "Toolkit/UI/TextWrapper.h"

void TextWrapper::FindLabelsIfDue() {
    if (!autoFind || autoFindDone) return;
    std::vector<engine::ui::Label*> labels;
    std::vector<engine::ui::TextLabel*> rich;
    FindAllInDescendants(labels);
    FindAllInDescendants(rich);
    // Replaces entries set by hand, so those last only with autoFind off.
    uiTexts.assign(labels.begin(), labels.end());
    tmTexts.assign(rich.begin(), rich.end());
    autoFindDone = true;
}

void TextWrapper::SetText(std::string_view value) {
    _text.assign(value.data(), value.size());
    FindLabelsIfDue();
    for (auto& label : tmTexts)
        if (label) label->SetText(_text);
    for (auto& label : uiTexts)
        if (label) label->SetText(_text);
}

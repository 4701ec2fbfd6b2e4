/*
 * Keeps a TextWrapper showing the text of a key. OnCreate looks the wrapper up, OnFirstFrame
 * writes the first text and subscribes to language changes, and OnDestroyed unsubscribes.
 * ChangeKey and the language event both end in ApplyLocalization.
 */
#include "Toolkit/Localization/LocalizedText.h"

#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizationUtils.h"

namespace ORV::UvelToolkit::Localization {

void LocalizedText::OnCreate() { text = Find<TextWrapper>(); }

void LocalizedText::OnFirstFrame() {
    ApplyLocalization();
    // A token of 0 stands for "not subscribed", so a second run would not subscribe again.
    if (LocalizationManager* m = LocalizationManager::Instance(); m && subscription == 0) {
        // The handler holds a reference instead of a raw pointer and does nothing once that
        // reference yields null.
        engine::Ref<LocalizedText> self = this;
        subscription = m->OnLangChanged.Subscribe([self] {
            if (LocalizedText* t = self.Get()) t->ApplyLocalization();
        });
    }
}

void LocalizedText::OnDestroyed() {
    if (LocalizationManager* m = LocalizationManager::Instance(); m && subscription != 0) m->OnLangChanged.Unsubscribe(subscription);
    subscription = 0;
}

void LocalizedText::ApplyLocalization() {
    if (key.empty()) {
        SetText(LocalizationUtils::empty);
        return;
    }
    LocalizationManager* m = LocalizationManager::Instance();
    // Without a manager the table is null and the text becomes "#####".
    SetText(LocalizationUtils::Localize(m ? m->CurrentLocale() : nullptr, key));
}

void LocalizedText::ChangeKey(std::string newKey) {
    key = std::move(newKey);
    ApplyLocalization();
}

void LocalizedText::SetText(const std::string& content) {
    if (TextWrapper* t = text.Get()) t->SetText(content);
}

}  // namespace ORV::UvelToolkit::Localization

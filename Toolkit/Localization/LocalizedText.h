#pragma once
// Keeps the text of its object's TextWrapper in step with a localisation key.
#include <string>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace ORV::UvelToolkit::Localization {

class LocalizedText : public engine::Component {
public:
    std::string key;

    LocalizedText() = default;
    LocalizedText(const LocalizedText& o) : engine::Component(o), key(o.key) {}

    void ChangeKey(std::string newKey);
    /// Empty key: empty text; otherwise the key's text in the current language.
    void ApplyLocalization();
    TextWrapper* Text() const { return text.Get(); }

    template <class V> void Visit(V& v) { v("key", key); }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void SetText(const std::string& content);
    engine::Ref<TextWrapper> text;
    engine::EventToken subscription = 0;
};

}  // namespace ORV::UvelToolkit::Localization

#pragma once
// A one-line or multi-line text entry. Tapping it selects it (the event system's selection):
// the caret shows at the end of the text, and text typed on the keyboard (SDL text input,
// started while it is selected) or submitted by code goes in at the caret. Enter (unless
// multiLine), or selecting something else, ends the edit and raises onEndEdit.
//
// The field draws through two graphics of its own tree: `textComponent` shows the text and the
// caret, `placeholder` shows while the text is empty. A field with a `mask` (a password) shows the
// mask once per character typed instead of the text; `text` and the events keep the real text.
#include <string>
#include <string_view>

#include "engine/core/EventList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"

namespace engine::ui {

class InputField : public Selectable, public PointerClickReceiver, public SelectReceiver, public TextInputReceiver {
public:
    std::string text;
    Ref<TextGraphic> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;        // code points; 0: no limit
    bool multiLine = false;
    float caretBlinkRate = 0.85f;  // blinks per second; 0: always shown
    std::string mask;              // shown once per code point instead of the text; empty: the text
    EventList<const std::string&> onValueChanged;
    EventList<const std::string&> onEndEdit;

    InputField() = default;
    InputField(const InputField& o)
        : Selectable(o), text(o.text), textComponent(o.textComponent), placeholder(o.placeholder),
          characterLimit(o.characterLimit), multiLine(o.multiLine), caretBlinkRate(o.caretBlinkRate),
          mask(o.mask) {}

    template <class V> void Visit(V& v) {
        Selectable::Visit(v);
        v("text", text);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("characterLimit", characterLimit);
        v("multiLine", multiLine);
        v("caretBlinkRate", caretBlinkRate);
        v("mask", mask);
    }

    const std::string& Text() const { return text; }
    /// Replaces the text (cut to the limit), puts the caret at its end, raises onValueChanged
    /// when it changed.
    void SetText(std::string_view value);
    bool IsFocused() const { return focused; }
    /// Caret position in bytes of the text.
    size_t CaretPosition() const { return caret; }

    void OnPointerClick(const PointerEvent&) override {}
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(UiKey key) override;

protected:
    void OnFrame() override;

private:
    void Changed();
    void ShowText();
    int ShownCaret() const;  // the caret in bytes of what textComponent shows
    size_t PreviousCodePoint(size_t at) const;
    size_t NextCodePointAt(size_t at) const;

    bool focused = false;
    size_t caret = 0;
    double focusTime = 0.0;  // real time the edit began (caret blink phase)
    std::string shownFor;    // the text that textComponent last showed (masked or not)
};

/// Starts or stops the platform's text input (on-screen keyboard, IME). Does nothing when no
/// window system runs.
void SetPlatformTextInput(bool active);

}  // namespace engine::ui

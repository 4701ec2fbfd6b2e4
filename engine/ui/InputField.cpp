/*
 * Edits a UTF-8 string at a byte caret and mirrors it into a text graphic and a placeholder.
 * OnSelect opens an edit, OnTextInput and OnKey act only while it is open, and OnDeselect closes
 * it and raises onEndEdit. Edits made here go through Changed, which refreshes the display before
 * listeners run. Since text is public and can be set directly, OnFrame compares it with what was
 * last shown, and the caret is clamped before it is used as an index.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Font.h"

namespace engine::ui {

void SetPlatformTextInput(bool active) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
}

namespace {
size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        Font::NextCodePoint(s, i);
        ++n;
    }
    return n;
}
// The first `count` code points of `s`, in bytes.
size_t PrefixBytes(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t k = 0; k < count && i < s.size(); ++k) Font::NextCodePoint(s, i);
    return i;
}
}  // namespace

// Steps back over UTF-8 continuation bytes (10xxxxxx) so the caret lands on the start of a
// character: from 3 in "aé" it passes byte 2 and stops at 1.
size_t InputField::PreviousCodePoint(size_t at) const {
    if (at == 0) return 0;
    size_t i = at - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

size_t InputField::NextCodePointAt(size_t at) const {
    if (at >= text.size()) return text.size();
    size_t i = at;
    Font::NextCodePoint(text, i);
    return i;
}

void InputField::SetText(std::string_view value) {
    std::string_view v = value;
    if (characterLimit > 0) v = v.substr(0, PrefixBytes(v, static_cast<size_t>(characterLimit)));
    caret = v.size();
    // Setting the same text raises no event but still moves the caret to the end and refreshes the
    // graphics.
    if (text == v) {
        ShowText();
        return;
    }
    text.assign(v.data(), v.size());
    Changed();
}

void InputField::Changed() {
    ShowText();
    onValueChanged.Invoke(text);
}

void InputField::ShowText() {
    shownFor = text;
    if (TextGraphic* t = textComponent.Get()) {
        if (mask.empty()) {
            t->SetText(text);
        } else {
            std::string shown;
            const size_t count = CodePointCount(text);
            shown.reserve(count * mask.size());
            for (size_t i = 0; i < count; ++i) shown += mask;
            t->SetText(shown);
        }
    }
    if (Graphic* p = placeholder.Get()) p->SetOwnerAlpha(text.empty() ? 1.f : 0.f);
}

int InputField::ShownCaret() const {
    const size_t at = std::min(caret, text.size());
    if (mask.empty()) return static_cast<int>(at);
    // The mask repeats per code point while caret counts bytes: caret 3 in "aéb" is two code
    // points in, so a one-byte mask gives 2.
    return static_cast<int>(CodePointCount(std::string_view(text).substr(0, at)) * mask.size());
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    focused = true;
    caret = text.size();
    focusTime = Time::RealTime();
    SetPlatformTextInput(true);
}

void InputField::OnDeselect() {
    // Keeps onEndEdit to one call per edit; focused is already false when its listeners run.
    if (!focused) return;
    focused = false;
    if (TextGraphic* t = textComponent.Get()) t->SetCaret(-1, false);
    SetPlatformTextInput(false);
    onEndEdit.Invoke(text);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused || utf8.empty()) return;
    std::string_view add = utf8;
    if (!multiLine) {
        // A pasted line break ends nothing here: it is dropped from one-line fields.
        const size_t nl = add.find('\n');
        if (nl != std::string_view::npos) add = add.substr(0, nl);
    }
    if (characterLimit > 0) {
        const size_t have = CodePointCount(text);
        // Compared before subtracting because size_t would wrap when the text is already over the
        // limit. With a limit of 5 and 4 code points held, pasting "xyz" adds only "x".
        const size_t room = have >= static_cast<size_t>(characterLimit) ? 0 : static_cast<size_t>(characterLimit) - have;
        add = add.substr(0, PrefixBytes(add, room));
    }
    if (add.empty()) return;
    // std::string::insert throws for a position past the end, and text may have been shortened
    // from outside.
    caret = std::min(caret, text.size());
    text.insert(caret, add.data(), add.size());
    caret += add.size();
    Changed();
}

void InputField::OnKey(UiKey key) {
    if (!focused) return;
    caret = std::min(caret, text.size());
    switch (key) {
        case UiKey::BACKSPACE:
            if (caret > 0) {
                const size_t from = PreviousCodePoint(caret);
                text.erase(from, caret - from);
                caret = from;
                Changed();
            }
            break;
        case UiKey::DELETE:
            if (caret < text.size()) {
                text.erase(caret, NextCodePointAt(caret) - caret);
                Changed();
            }
            break;
        // Caret moves raise no onValueChanged; OnFrame passes the new position to the text
        // graphic.
        case UiKey::LEFT: caret = PreviousCodePoint(caret); break;
        case UiKey::RIGHT: caret = NextCodePointAt(caret); break;
        case UiKey::HOME: caret = 0; break;
        case UiKey::END: caret = text.size(); break;
        case UiKey::SUBMIT:
            if (multiLine) {
                // Takes the typing path, so the character limit holds for line breaks too.
                OnTextInput("\n");
            } else if (EventSystem* es = EventSystem::Current(); es && es->Selected() == &GetSceneObject()) {
                es->SetSelected(nullptr);  // ends the edit through OnDeselect
            } else {
                OnDeselect();
            }
            break;
    }
    focusTime = Time::RealTime();  // the caret shows steadily right after a key
}

void InputField::OnFrame() {
    if (TextGraphic* t = textComponent.Get()) {
        // The text may have been set directly (a template, a test): show it once it changed.
        if (text != shownFor || (mask.empty() && t->text != text)) ShowText();
        bool visible = focused;
        if (focused && caretBlinkRate > 0.f) {
            // Counts blinks since focusTime; the caret shows during the first half of each. At
            // 0.85 blinks per second, 0.5 s gives 0.425 and shows it, 1 s gives 0.85 and hides it.
            const double phase = (Time::RealTime() - focusTime) * static_cast<double>(caretBlinkRate);
            visible = phase - std::floor(phase) < 0.5;
        }
        t->SetCaret(focused ? ShownCaret() : -1, visible);
    }
    // Repeated outside the branch above so the placeholder follows the text even without a text
    // graphic.
    if (Graphic* p = placeholder.Get()) p->SetOwnerAlpha(text.empty() ? 1.f : 0.f);
}

}  // namespace engine::ui

/*
 * Edits the text of a one-line field and keeps its visible text and placeholder in step. Typing,
 * erasing and setting text all go through Set, which filters the new text, drops it if nothing
 * changed, and only then refreshes the visuals and notifies. Focus belongs to the world's
 * EventSystem: the field asks it for a change, and the local flag is set through SetFocusedFlag.
 */
#include "ui/InputField.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/EventSystem.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::InputField, "InputField");
ENGINE_REGISTER_UI_METHOD(Engine::UI::InputField, ActivateInputField);
ENGINE_REGISTER_UI_METHOD(Engine::UI::InputField, DeactivateInputField);
ENGINE_REGISTER_UI_METHOD(Engine::UI::InputField, SetText);

size_t Utf8Length(std::string_view s)
{
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted; a two-byte
    // letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

namespace
{
// Byte length of the first `chars` characters.
size_t Utf8Prefix(std::string_view s, size_t chars)
{
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
        {
            // Stops at the first byte of the character after the wanted ones, so a cut never
            // splits one. In a string with a one-byte, a two-byte and a one-byte character, a
            // prefix of 2 is 3 bytes long.
            if (seen == chars)
                return i;
            ++seen;
        }
    return s.size();
}
} // namespace

void InputField::Awake()
{
    Selectable::Awake();
    // Authored text is held to the same rules as typed text, without raising onValueChanged.
    m_Text = Limited(m_Text);
    SyncVisuals();
}

void InputField::OnDisable()
{
    Selectable::OnDisable();
    if (m_Focused)
        DeactivateInputField();
}

std::string InputField::Limited(std::string text) const
{
    if (m_ContentType == ContentType::IntegerNumber)
    {
        std::string digits;
        // A minus is kept only before the first kept character: "a-1-2" becomes "-12". A lone "-"
        // stays, so a negative number can be typed.
        for (char c : text)
            if ((c >= '0' && c <= '9') || (c == '-' && digits.empty()))
                digits += c;
        text = std::move(digits);
    }
    // A one-line field: line breaks are not part of the text.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    // The limit comes after the filters, so removed characters do not use it up.
    if (m_CharacterLimit > 0 && Utf8Length(text) > static_cast<size_t>(m_CharacterLimit))
        text.resize(Utf8Prefix(text, static_cast<size_t>(m_CharacterLimit)));
    return text;
}

void InputField::SyncVisuals()
{
    if (Text* t = m_TextComponent.Get())
    {
        if (m_ContentType == ContentType::Password)
            t->SetText(std::string(Utf8Length(m_Text), '*'));
        else
            t->SetText(m_Text);
        t->m_RichText = false; // typed text is shown as typed
    }
    if (Graphic* p = m_Placeholder.Get())
        p->SetEnabled(m_Text.empty());
}

void InputField::Set(std::string text, bool notify)
{
    text = Limited(std::move(text));
    // Compared after filtering, so typing into a full field raises no event.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    SyncVisuals();
    if (notify)
        onValueChanged.Invoke(m_Text);
}

void InputField::SetText(std::string text)
{
    Set(std::move(text), true);
}
void InputField::SetTextWithoutNotify(std::string text)
{
    Set(std::move(text), false);
}

void InputField::SetCharacterLimit(int limit)
{
    m_CharacterLimit = limit < 0 ? 0 : limit;
    // Passes the current text through the new limit; listeners hear of it only if that shortens
    // the text.
    Set(m_Text, true);
}

void InputField::SetFocusedFlag(bool focused)
{
    m_Focused = focused;
}

void InputField::ActivateInputField()
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    world().System<EventSystem>().SetFocus(this);
}

void InputField::DeactivateInputField()
{
    // Without this check an unfocused field would clear the focus of another one.
    if (!m_Focused)
        return;
    world().System<EventSystem>().SetFocus(nullptr);
}

void InputField::AppendText(std::string_view utf8)
{
    if (!m_Focused || m_ReadOnly)
        return;
    Set(m_Text + std::string(utf8), true);
}

void InputField::Backspace()
{
    if (!m_Focused || m_ReadOnly || m_Text.empty())
        return;
    std::string t = m_Text;
    size_t i = t.size() - 1;
    // Steps back over continuation bytes to the lead byte, so the whole last character goes.
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80)
        --i;
    t.resize(i);
    Set(std::move(t), true);
}

void InputField::Submit()
{
    if (m_Focused)
        DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData&)
{
    ActivateInputField();
}
} // namespace Engine::UI

#pragma once
// A one-line text entry: the text shows in its text component, the placeholder while
// empty. It takes typed text while focused (a press on it, or ActivateInputField)
// and ends the edit on submit, on a press elsewhere or when deactivated.
#include "ui/Selectable.h"
#include "ui/Text.h"
#include "ui/UIEvent.h"

#include <string>
#include <string_view>

namespace Engine::UI
{
enum class ContentType : int
{
    Standard = 0,
    IntegerNumber = 2,
    Password = 7,
};

class InputField final : public Selectable, public IPointerClickHandler
{
public:
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& text() const { return m_Text; }
    // Cut to the character limit; raises onValueChanged when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int characterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    bool isFocused() const { return m_Focused; }

    // Takes the keyboard focus (from any other field, which ends its edit).
    void ActivateInputField();
    // Gives the focus up and raises onEndEdit if it was focused.
    void DeactivateInputField();

    // Keyboard input while focused (the event system routes it here).
    void AppendText(std::string_view utf8);
    void Backspace();
    void Submit();

    Text* textComponent() const { return m_TextComponent.Get(); }

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(Fields<InputField>& f)
    {
        f.Base<Selectable>()
            .Field("m_Text", &InputField::m_Text)
            .Field("m_CharacterLimit", &InputField::m_CharacterLimit)
            .Field("m_ContentType", &InputField::m_ContentType)
            .Field("m_ReadOnly", &InputField::m_ReadOnly)
            .Field("m_TextComponent", &InputField::m_TextComponent)
            .Field("m_Placeholder", &InputField::m_Placeholder)
            .Field("m_OnValueChanged", &InputField::onValueChanged)
            .Field("m_OnEndEdit", &InputField::onEndEdit);
    }

    std::string m_Text;
    int m_CharacterLimit = 0; // 0: no limit; counted in characters, not bytes
    ContentType m_ContentType = ContentType::Standard;
    bool m_ReadOnly = false;
    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;

private:
    friend class EventSystem;
    void SetFocusedFlag(bool focused);
    std::string Limited(std::string text) const;
    void SyncVisuals();
    void Set(std::string text, bool notify);

    bool m_Focused = false;
};

// Number of UTF-8 characters.
size_t Utf8Length(std::string_view s);
} // namespace Engine::UI

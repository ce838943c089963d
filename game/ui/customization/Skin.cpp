/*
 * Fills one picker row from a decoration and, when it is applied, hands the row's index to the
 * tank selector. SetupSkinSelect supplies the picker through which that selector and the modal are
 * reached, and SetupSkin supplies the index, so both must run before ApplySkinToPreview.
 * SelectLockedSkin only shows a prompt and changes no decoration.
 */
#include "ui/customization/Skin.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Image.h"
#include "ui/customization/SkinColourSelector.h"
#include "ui/customization/SkinSelect.h"
#include "ui/customization/TankSelector.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::Skin, "Skin");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Skin, SelectLockedSkin);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Skin, ApplySkinToPreview);

namespace Vostrel::UI
{
void Skin::Reflect(Engine::Fields<Skin>& f)
{
    f.Field("m_Preview", &Skin::m_Preview)
        .Field("m_Locked", &Skin::m_Locked)
        .Field("m_NameText", &Skin::m_NameText)
        .Field("m_SrExplanationPrompt", &Skin::m_SrExplanationPrompt);
}

void Skin::SetupSkinSelect(SkinSelect& select)
{
    m_SkinSelect = &select;
}

void Skin::SetupSkin(int index, const Data::TankDecorationDefinition& decoration)
{
    m_Index = index;
    SetPreview(decoration.preview);
    // With a picture the text is set to empty, which also clears a name left from an earlier
    // setup.
    SetNameText(decoration.preview ? "" : decoration.name);
}

void Skin::SetPreview(std::shared_ptr<Engine::Texture> sprite)
{
    Engine::UI::Image* image =
        m_Preview ? m_Preview->gameObject().GetComponent<Engine::UI::Image>() : nullptr;
    if (!image)
        return;
    // Without a picture the button stays pressable but clear, and the name shows instead.
    Engine::Color colour = image->color();
    // Only the alpha changes, so the image keeps its tint. The pointer is tested here, before it
    // is moved into SetTexture.
    colour.a = sprite ? 1.0f : 0.0f;
    image->SetColor(colour);
    image->SetTexture(std::move(sprite));
}

void Skin::SetNameText(const std::string& name)
{
    if (m_NameText)
        m_NameText->SetText(name);
}

void Skin::SetUnlockedStatus(bool unlocked)
{
    // The two states are opposites: an unlocked row has a pressable preview and a hidden lock, a
    // locked row the reverse.
    if (m_Preview)
        m_Preview->SetInteractable(unlocked);
    if (m_Locked)
        m_Locked->gameObject().SetActive(!unlocked);
}

void Skin::SelectLockedSkin()
{
    MenuPopup::Show(world(), m_SrExplanationPrompt, true);
}

void Skin::ApplySkinToPreview()
{
    if (!m_SkinSelect)
        return;
    if (TankSelector* customization = m_SkinSelect->customization())
    {
        customization->ChangeDecoration(m_Index);
        // Comes after ChangeDecoration, so the colours are refreshed with the new decoration
        // already chosen.
        if (auto* colours = world().FindObjectOfType<SkinColourSelector>(true))
            colours->RefreshAvailableColours();
    }
    // The picker closes even when there was no tank selector to apply the decoration to.
    if (Modal* modal = m_SkinSelect->selectionModal())
        modal->CloseModal();
}
} // namespace Vostrel::UI

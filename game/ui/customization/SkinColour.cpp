/*
 * Passes a swatch's actions on to its colour selector together with the index given by
 * SetupColourSelect; until that has run, GotoRoulette and ApplySkinToPreview do nothing.
 */
#include "ui/customization/SkinColour.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"
#include "ui/customization/SkinColourSelector.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SkinColour, "SkinColour");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SkinColour, GotoRoulette);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SkinColour, ApplySkinToPreview);

namespace Vostrel::UI
{
void SkinColour::SetupColourSelect(SkinColourSelector& selector, int colourIndex)
{
    m_ColourSelector = &selector;
    m_Index = colourIndex;
}

void SkinColour::SetupSkinColour(const Engine::Material* material)
{
    // Without a material the swatch keeps the tint it had.
    if (m_ColourSwatch && material)
        m_ColourSwatch->SetColor(material->color());
}

void SkinColour::SetUnlockedStatus(bool unlocked)
{
    // Locking disables the preview and shows the lock object; unlocking undoes both, so the call
    // can be repeated as ownership changes.
    if (m_Preview)
        m_Preview->SetInteractable(unlocked);
    if (m_Locked)
        m_Locked->gameObject().SetActive(!unlocked);
}

void SkinColour::GotoRoulette()
{
    if (m_ColourSelector)
        m_ColourSelector->OpenRoulette(m_Index);
}

void SkinColour::ApplySkinToPreview()
{
    if (m_ColourSelector)
        m_ColourSelector->ChangeColourIndex(m_Index);
}
} // namespace Vostrel::UI

#include "ui/customization/TankCustomizationModal.h"

#include "data/PlayerDataManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"
#include "ui/customization/TankRotator.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::TankCustomizationModal, "TankCustomizationModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::TankCustomizationModal, OKButton);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::TankCustomizationModal, Close);

namespace Vostrel::UI
{
void TankCustomizationModal::Open(Networking::NetworkPlayer& calledBy)
{
    ResetSelections();
    m_CallingPlayer = &calledBy;
    gameObject().SetActive(true);
    // The turntable is shared with the customisation screen: it shows this choice, not that one's.
    ShowCurrentOnTurntable();
}

void TankCustomizationModal::OKButton()
{
    if (m_CallingPlayer)
        m_CallingPlayer->SendChangeTank(m_CurrentIndex);
    if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
        profile->SetSelectedTank(m_CurrentIndex);
    Close();
}

void TankCustomizationModal::Close()
{
    gameObject().SetActive(false);
}

void TankCustomizationModal::OnDisable()
{
    // A cancelled choice does not stay on the turntable for the next screen.
    if (TankRotator* rotator = TankRotator::s_Instance())
        rotator->LoadProfileSelection();
}
} // namespace Vostrel::UI

#pragma once
// The tank choice opened from the player's own lobby row: OK sends the tank to the host and
// makes it the profile's choice for this run.
#include "ui/customization/TankSelector.h"

namespace Vostrel::Networking
{
class NetworkPlayer;
}

namespace Vostrel::UI
{
class TankCustomizationModal : public TankSelector
{
public:
    Engine::Ref<Networking::NetworkPlayer> m_CallingPlayer;

    static void Reflect(Engine::Fields<TankCustomizationModal>& f) { f.Base<TankSelector>(); }

    void Open(Networking::NetworkPlayer& calledBy);
    void OKButton();
    void Close();

protected:
    void OnDisable() override;
};
} // namespace Vostrel::UI

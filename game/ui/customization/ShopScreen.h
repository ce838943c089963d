#pragma once
// The shop window: its items are placed under m_ItemParent and cleared when it closes.
#include "ui/Modal.h"

namespace Vostrel::UI
{
class ShopScreen : public Modal
{
public:
    Engine::Ref<Engine::GameObject> m_ItemParent;

    static void Reflect(Engine::Fields<ShopScreen>& f)
    {
        f.Base<Modal>().Field("m_ItemParent", &ShopScreen::m_ItemParent);
    }

    // Nothing is sold through the shop window yet.
    void PopulateScreen() {}

protected:
    void OnDisable() override;
};
} // namespace Vostrel::UI

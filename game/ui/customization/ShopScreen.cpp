/*
 * Asks the world to destroy the objects under m_ItemParent when the component is disabled, leaving
 * the parent itself; with none set it does nothing.
 */
#include "ui/customization/ShopScreen.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::ShopScreen, "ShopScreen");

namespace Vostrel::UI
{
void ShopScreen::OnDisable()
{
    if (!m_ItemParent)
        return;
    Engine::Transform& parent = m_ItemParent->transform();
    for (int i = 0; i < parent.childCount(); ++i)
        world().Destroy(parent.GetChild(i).gameObject());
}
} // namespace Vostrel::UI

/*
 * Shows one shared banner by switching its game object on and filling whichever of the two texts
 * are assigned.
 */
#include "ui/AnnouncerModal.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::AnnouncerModal, "AnnouncerModal");

void AnnouncerModal::Reflect(Engine::Fields<AnnouncerModal>& f)
{
    f.Field("m_Body", &AnnouncerModal::m_Body).Field("m_Heading", &AnnouncerModal::m_Heading);
}

void AnnouncerModal::Awake()
{
    // The base Awake goes first because the check below needs the instance settled; that instance
    // then stays hidden until Show.
    Singleton::Awake();
    if (s_Instance() == this)
        gameObject().SetActive(false);
}

void AnnouncerModal::Show(const std::string& heading, const std::string& body)
{
    gameObject().SetActive(true);
    if (m_Body)
        m_Body->SetText(body);
    if (m_Heading)
        m_Heading->SetText(heading);
}

void AnnouncerModal::Hide()
{
    gameObject().SetActive(false);
}
} // namespace Vostrel::UI

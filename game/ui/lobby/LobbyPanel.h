#pragma once
// The lobby panel: its back button leaves the network game.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Vostrel::UI
{
class LobbyPanel : public Engine::Behaviour
{
public:
    static void Reflect(Engine::Fields<LobbyPanel>&) {}

    void OnBackClick() { Back(); }
    void Back();
};
} // namespace Vostrel::UI

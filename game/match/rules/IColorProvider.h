#pragma once
// Hands out player colours on the host.
#include "core/Color.h"

namespace Vostrel::Networking
{
class NetworkPlayer;
}

namespace Vostrel::UI
{
class IColorProvider
{
public:
    virtual ~IColorProvider() = default;
    virtual Engine::Color ServerGetColor(Networking::NetworkPlayer& player) = 0;
    virtual void Reset() = 0;
};
} // namespace Vostrel::UI

#pragma once
// Where this device's menus answer and ask on the local network: one discovery port for the
// whole program (the command line may move it, so runs side by side do not hear each other).
#include "net/LanSocket.h"

#include <cstdint>

namespace Vostrel::Networking::LanDiscovery
{
inline constexpr uint16_t DEFAULT_PORT = 47777;

void SetPort(uint16_t port);
Engine::Net::Lan::LanConfig Config();
} // namespace Vostrel::Networking::LanDiscovery

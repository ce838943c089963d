/*
 * Holds the process-wide discovery port; SetPort affects only configs built afterwards, as each is
 * a fresh value.
 */
#include "networking/LanDiscovery.h"

namespace Vostrel::Networking::LanDiscovery
{
namespace
{
uint16_t s_Port = DEFAULT_PORT;
}

void SetPort(uint16_t port)
{
    s_Port = port;
}

Engine::Net::Lan::LanConfig Config()
{
    Engine::Net::Lan::LanConfig config;
    config.port = s_Port;
    return config;
}
} // namespace Vostrel::Networking::LanDiscovery

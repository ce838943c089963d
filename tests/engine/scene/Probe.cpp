/*
 * Holds the journal that probes write to and registers the probe types by name.
 */
#include "Probe.h"

namespace Engine::Testing
{
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}
} // namespace Engine::Testing

ENGINE_REGISTER_COMPONENT(Engine::Testing::Probe, "Probe");
ENGINE_REGISTER_ASSET(Engine::Testing::ProbeSettings, "ProbeSettings");

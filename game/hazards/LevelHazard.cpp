/*
 * Enlists each hazard with the match on the host and takes it off the list on destruction.
 */
#include "hazards/LevelHazard.h"

#include "match/GameManager.h"
#include "net/NetworkServer.h"

namespace Vostrel::Hazards
{
void LevelHazard::Start()
{
    if (!Engine::Net::NetworkServer::active())
        return;
    if (GameManager* match = GameManager::s_Instance())
        match->AddHazard(*this);
}

void LevelHazard::OnDestroy()
{
    // The match may be gone first, hence the null check.
    if (GameManager* match = GameManager::s_Instance())
        match->RemoveHazard(*this);
}
} // namespace Vostrel::Hazards

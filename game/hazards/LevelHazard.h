#pragma once
// Base of the hazards the match resets at every round start and activates once play begins.
#include "net/NetworkBehaviour.h"

namespace Vostrel::Hazards
{
class LevelHazard : public Engine::Net::NetworkBehaviourT<LevelHazard>
{
public:
    static void DeclareNetwork(Engine::Net::Schema<LevelHazard>&) {}

    // Host only; a hazard does nothing by default.
    virtual void ResetHazard() {}
    virtual void ActivateHazard() {}

public: // engine callbacks
    void Start() override;
    void OnDestroy() override;
};
} // namespace Vostrel::Hazards

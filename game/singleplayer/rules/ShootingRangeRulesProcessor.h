#pragma once
// The shooting range, the prize draw for decorations: crates fly round the player's tank,
// faster and faster; the first one destroyed holds the prize, which the player takes or plays
// again for.
#include "data/TankDecorationDefinition.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"

#include <optional>

namespace Vostrel::Rules::SinglePlayer
{
class ShootingRangeRulesProcessor : public OfflineRulesProcessor
{
public:
    float m_SpeedChangePerSecond = 0.01f;
    float m_SpeedChangeTime = 1; // seconds from the current to the target factor
    float m_MaxSpeed = 3;

    static void Reflect(Engine::Fields<ShootingRangeRulesProcessor>& f)
    {
        f.Base<OfflineRulesProcessor>()
            .Field("m_SpeedChangePerSecond", &ShootingRangeRulesProcessor::m_SpeedChangePerSecond)
            .Field("m_SpeedChangeTime", &ShootingRangeRulesProcessor::m_SpeedChangeTime)
            .Field("m_MaxSpeed", &ShootingRangeRulesProcessor::m_MaxSpeed);
    }

    // Empty until a crate has been broken.
    const Data::TankDecorationDefinition* prize() const;
    int prizeColourId() const { return m_DecorationMaterialId; }
    float currentSpeed() const { return m_CurrentSpeed; }
    float targetSpeed() const { return m_TargetSpeed; }
    // The music speeds up with the crates, at half their rate.
    float musicPitch() const { return 1 + (m_CurrentSpeed - 1) * 0.5f; }

    // One frame of the crates' acceleration (the frame step while playing).
    void AdvanceSpeed(float dt);

    void StartRound() override;
    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override;
    void EntersZone(Engine::GameObject&, Vostrel::SinglePlayer::TargetZone&) override {}
    void ResetGame() override;
    void Bail() override;
    void CompleteGame() override;

    void Update() override;

protected:
private:
    void DisconnectSinglePlayer();
    void AdvertFailure();

    std::optional<Data::TankDecorationDefinition> m_EarnedDecoration;
    int m_DecorationMaterialId = 0;
    float m_CurrentSpeed = 1;
    float m_TargetSpeed = 1;
    float m_SpeedVel = 0;
    float m_InitialCrateSpeed = 0;
};
} // namespace Vostrel::Rules::SinglePlayer

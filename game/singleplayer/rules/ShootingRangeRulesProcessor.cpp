/*
 * Runs the shooting range from the start of the round to the payout. While the match is playing,
 * each frame raises a speed factor that scales the crates' starting speed; the first crate
 * destroyed ends the match and leaves its decoration and colour as the prize. The prize reaches
 * the profile only in CompleteGame, so retrying or bailing out does not unlock it. StartRound has
 * to run before the first speed step, because it reads the speed that the factor multiplies.
 */
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"

#include "core/Log.h"
#include "core/Maths.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "data/_AdSupervisor.h"
#include "match/GameManager.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/Crate.h"
#include "singleplayer/CrateManager.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

#include <algorithm>
#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::ShootingRangeRulesProcessor,
                          "ShootingRangeRulesProcessor");

namespace Vostrel::Rules::SinglePlayer
{
using Vostrel::SinglePlayer::CrateManager;

// The pointer looks into this object's own storage, so it must not outlive the rules processor.
// Each call also asks for the top banner when an advert supervisor exists.
const Data::TankDecorationDefinition* ShootingRangeRulesProcessor::prize() const
{
    if (_AdSupervisor* adverts = _AdSupervisor::Instance())
        adverts->ShowBannerRelativeTop();
    return m_EarnedDecoration ? &*m_EarnedDecoration : nullptr;
}

void ShootingRangeRulesProcessor::StartRound()
{
    // The one tank of the range is the local player's: nothing here can destroy it.
    if (TankManager* tank = playerTank(); tank && tank->health())
        tank->health()->SetInvulnerable(true);
    // Read once, before AdvanceSpeed overwrites it: scaling the live speed on each frame would
    // compound the factor.
    if (CrateManager::s_InstanceExists())
        m_InitialCrateSpeed = CrateManager::s_Instance()->crateSpeed();
}

void ShootingRangeRulesProcessor::Update()
{
    if (m_GameManager && m_GameManager->state() == GameState::Playing)
        AdvanceSpeed(Engine::Time::deltaTime());
}

void ShootingRangeRulesProcessor::AdvanceSpeed(float dt)
{
    // The target climbs linearly and stops at the cap: with the defaults, 1 plus 0.01 per second
    // reaches 3 after 200 seconds.
    m_TargetSpeed = std::min(m_TargetSpeed + m_SpeedChangePerSecond * dt, m_MaxSpeed);
    // m_SpeedVel is SmoothDamp's running velocity and must be kept between frames for the easing
    // to stay smooth.
    m_CurrentSpeed = Engine::Mathf::SmoothDamp(m_CurrentSpeed, m_TargetSpeed, m_SpeedVel, m_SpeedChangeTime,
                                               std::numeric_limits<float>::infinity(), dt);
    if (CrateManager::s_InstanceExists())
        CrateManager::s_Instance()->SetCrateSpeed(m_InitialCrateSpeed * m_CurrentSpeed);
    // The music manager takes musicPitch() here once it exists.
}

void ShootingRangeRulesProcessor::DestroyNpc(Vostrel::SinglePlayer::Npc& npc)
{
    auto* crate = dynamic_cast<Vostrel::SinglePlayer::Crate*>(&npc);
    // Only the first crate counts: once the match is over, later hits cannot swap the prize.
    if (m_MatchOver || !crate)
        return;
    m_EarnedDecoration = crate->cratePrize();
    m_DecorationMaterialId = crate->decorationMaterialIndex();
    m_MatchOver = true;
    // The tank may not have been looked up yet, and m_Winner takes the reference below.
    LazyLoadPlayerTank();
    m_MissionFailed = false;
    m_Winner = m_PlayerTank;
}

void ShootingRangeRulesProcessor::CompleteGame()
{
    if (m_EarnedDecoration)
    {
        Engine::Log::Debug("unlocking decoration id: " + m_EarnedDecoration->id);
        auto* library = Data::TankDecorationLibrary::s_Instance();
        auto* profile = Data::PlayerDataManager::s_Instance();
        // An index of -1 stands for a missing library, so that case ends in the error below just
        // as a missing profile does.
        int index = library ? library->GetIndexForDecoration(*m_EarnedDecoration) : -1;
        if (profile && index >= 0)
        {
            profile->SetDecorationUnlocked(index, true);
            profile->SetDecorationColourUnlocked(index, m_DecorationMaterialId, true);
        }
        else
            Engine::Log::Error(
                "[singleplayer] the prize " + m_EarnedDecoration->id +
                " is not in the decoration library or there is no profile; nothing is unlocked");
    }
    DisconnectSinglePlayer();
    if (m_GameManager)
        OfflineRulesProcessor::CompleteGame();
}

void ShootingRangeRulesProcessor::ResetGame()
{
    if (Networking::NetworkManager* net = Networking::NetworkManager::s_Instance())
        net->ProgressToGameScene();
}

void ShootingRangeRulesProcessor::Bail()
{
    DisconnectSinglePlayer();
    if (m_GameManager)
        OfflineRulesProcessor::Bail();
}

void ShootingRangeRulesProcessor::DisconnectSinglePlayer()
{
    if (Networking::NetworkManager* net = Networking::NetworkManager::s_Instance())
        net->Disconnect();
}

void ShootingRangeRulesProcessor::AdvertFailure()
{
    Engine::Log::Debug("Advert failure");
}
} // namespace Vostrel::Rules::SinglePlayer

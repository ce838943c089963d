/*
 * Runs the mine's state on the host and passes its look and sound to the devices by RPC.
 * ResetHazard blocks the mine and ActivateHazard frees it; after that a tank entering the trigger
 * starts a countdown watched by Update, while a strong enough hit reaches Explode straight from
 * Damage. m_Triggered blocks further arming, m_IsAlive blocks further hits, and an m_TriggerTime
 * of zero means no countdown is running.
 */
#include "hazards/MineController.h"

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "physics/Collider.h"
#include "render/MeshRenderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::Hazards::MineController, "MineController");

namespace Vostrel::Hazards
{
void MineController::Reflect(Engine::Fields<MineController>& f)
{
    f.Field("m_MineExplosionSettings", &MineController::m_MineExplosionSettings)
        .Field("m_DamageThreshold", &MineController::m_DamageThreshold)
        .Field("m_MineMesh", &MineController::m_MineMesh)
        .Field("m_TriggerCountdownDuration", &MineController::m_TriggerCountdownDuration)
        .Field("m_MineLight", &MineController::m_MineLight)
        .Field("m_IdleLightMaterial", &MineController::m_IdleLightMaterial)
        .Field("m_TriggeredLightMaterial", &MineController::m_TriggeredLightMaterial);
}

void MineController::DeclareNetwork(Engine::Net::Schema<MineController>& s)
{
    s.Rpc("RpcSetTriggeredEffects", &MineController::RpcSetTriggeredEffects)
        .Rpc("RpcExplodeMine", &MineController::RpcExplodeMine)
        .Rpc("RpcResetMine", &MineController::RpcResetMine);
}

void MineController::Start()
{
    // The base enlists the mine with the match on the host.
    LevelHazard::Start();
    m_TankLayer = Engine::Layers::NameToLayer("Players");
    // Other devices stop here and leave m_TriggerCollider unset.
    if (!Engine::Net::NetworkServer::active())
        return;
    m_IsAlive = true;
    // Blocked until play begins, as after a round start's reset: a tank waiting on a mine for the
    // first round must not set it off.
    m_Triggered = true;
    m_TriggerCollider = GetComponent<Engine::Collider>();
}

void MineController::ResetHazard()
{
    ENGINE_SERVER_ONLY();
    m_Triggered = true; // blocked until play begins
    // Cancels a countdown left from the last round, which would otherwise let Update explode the
    // mine after its reset.
    m_TriggerTime = 0;
    if (m_TriggerCollider)
        m_TriggerCollider->SetEnabled(false);
    // Without this, a countdown blast could be credited to a player from an earlier round.
    m_LastHitBy = m_DetonatedByPlayer = TankControllers::DamageOwner::NO_PLAYER;
    SendRpc(&MineController::RpcResetMine);
}

void MineController::ActivateHazard()
{
    ENGINE_SERVER_ONLY();
    if (m_TriggerCollider)
        m_TriggerCollider->SetEnabled(true);
    // An exploded mine comes alive again only here, not in ResetHazard, so it ignores hits until
    // play begins.
    m_IsAlive = true;
    m_Triggered = false;
}

void MineController::OnTriggerEnter(Engine::Collider& other)
{
    // The m_Triggered test also keeps a second tank from restarting the countdown.
    if (!isServer() || m_Triggered || other.gameObject().layer() != m_TankLayer)
        return;
    m_Triggered = true;
    // Entered at time 12.5 with a duration of 3, the mine explodes in the first Update at or after
    // 15.5.
    m_TriggerTime = Engine::Time::time() + m_TriggerCountdownDuration;
    SendRpc(&MineController::RpcSetTriggeredEffects);
}

void MineController::Update()
{
    if (isServer() && m_TriggerTime > 0 && Engine::Time::time() >= m_TriggerTime)
        Explode();
}

glm::vec3 MineController::GetPosition() const
{
    return transform().position();
}

void MineController::SetDamagedBy(int playerNumber, const std::string&)
{
    // Weak hits are noted too, but the credit moves on only when Damage accepts the hit.
    if (m_IsAlive)
        m_LastHitBy = playerNumber;
}

void MineController::Damage(float damage)
{
    // Each hit is judged alone and nothing adds up: at a threshold of 20, two hits of 15 leave the
    // mine whole.
    if (!m_IsAlive || damage < m_DamageThreshold)
        return;
    // Copied before Explode reads it. The countdown path skips this step, which is why it credits
    // nobody.
    m_DetonatedByPlayer = m_LastHitBy;
    Explode();
}

void MineController::Explode()
{
    Engine::Log::Debug("<color=orange>Your mine asplode. Detonated by player " +
                       std::to_string(m_DetonatedByPlayer) + "</color>");
    m_TriggerTime = 0;
    // Cleared before the blast goes out: a neighbouring mine may explode inside SpawnExplosion and
    // reach back here, and two live mines would then keep setting each other off.
    m_IsAlive = false;
    if (m_TriggerCollider)
        m_TriggerCollider->SetEnabled(false);
    auto* explosions = Explosions::ExplosionManager::s_Instance();
    if (explosions && m_MineExplosionSettings)
        explosions->SpawnExplosion(transform().position(), transform().up(), &gameObject(),
                                   m_DetonatedByPlayer, *m_MineExplosionSettings, false);
    else
        Engine::Log::Warning(
            "[hazards] mine '" + gameObject().name() +
            "' exploded without a blast: no explosion manager or no m_MineExplosionSettings");
    // Sent even when there was no blast, so the mesh disappears in either case.
    SendRpc(&MineController::RpcExplodeMine);
}

void MineController::SetLamp(Engine::Material* material)
{
    // A missing lamp or material leaves the look as it is.
    if (m_MineLight && material)
        m_MineLight->SetSharedMaterial(material);
}

void MineController::RpcSetTriggeredEffects()
{
    Networking::MatchEventLog::Report("RpcSetTriggeredEffects", "mine", gameObject().name());
    SetLamp(m_TriggeredLightMaterial.Get());
    // Plays until its clip ends or until RpcExplodeMine or RpcResetMine stops it.
    if (auto* sound = GetComponent<Engine::AudioSource>())
        sound->Play();
}

void MineController::RpcExplodeMine()
{
    // Only the mesh is hidden; the object stays so that RpcResetMine can show it again.
    if (m_MineMesh)
        m_MineMesh->SetActive(false);
    Networking::MatchEventLog::Report("RpcExplodeMine", "mine", gameObject().name(), "meshShown",
                                      MeshShown());
    if (auto* sound = GetComponent<Engine::AudioSource>())
        sound->Stop();
}

void MineController::RpcResetMine()
{
    if (auto* sound = GetComponent<Engine::AudioSource>())
        sound->Stop();
    SetLamp(m_IdleLightMaterial.Get());
    if (m_MineMesh)
        m_MineMesh->SetActive(true);
    // Reported last, so meshShown tells the state after the reset.
    Networking::MatchEventLog::Report("RpcResetMine", "mine", gameObject().name(), "meshShown", MeshShown());
}
} // namespace Vostrel::Hazards

/*
 * Ties a tank to its player's record, builds its model and brings its movement, shooting, health
 * and display parts into play together. Initialisation starts from the synced player id, arriving
 * through its hook or already present when the client starts, and takes effect once. After that
 * the match moves the tank through Reset, or through RespawnReposition followed by
 * RespawnReactivate. TankHealth calls back into EnableControl and DisableControl, so resetting
 * health also hands control back.
 */
#include "tank/TankManager.h"

#include "analytics/AnalyticsHelper.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "physics/Rigidbody.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankManager, "TankManager");

// The score is the one field without a hook, so its changes raise no event. Pickup names travel as
// a call because each is a single occurrence with no value to keep.
void TankManager::DeclareNetwork(Engine::Net::Schema<TankManager>& s)
{
    s.Field("m_PlayerId", &TankManager::m_PlayerId, &TankManager::OnPlayerIdChanged)
        .Field("m_Score", &TankManager::m_Score)
        .Field("m_Rank", &TankManager::m_Rank, &TankManager::OnRankChanged)
        .Field("m_RoundCurrencyCollected", &TankManager::m_RoundCurrencyCollected,
               &TankManager::OnRoundCurrencyChanged)
        .Field("m_AwardCurrency", &TankManager::m_AwardCurrency, &TankManager::OnAwardCurrencyChanged)
        .Rpc("RpcOnPickupCollected", &TankManager::RpcOnPickupCollected);
}

// Until a player record is attached, the tank reads as nameless, clear in colour and not ready.
std::string TankManager::playerName() const
{
    return m_Player ? m_Player->playerName() : std::string();
}

Engine::Color TankManager::playerColor() const
{
    return m_Player ? m_Player->color() : Engine::Color::clear;
}

bool TankManager::ready() const
{
    return m_Player && m_Player->ready();
}

void TankManager::SetPlayer(Networking::NetworkPlayer* player)
{
    m_Player = player;
}

TankMovement* TankManager::movement() const
{
    return m_Movement.Get();
}

void TankManager::SetMovement(TankMovement* movement)
{
    m_Movement = movement;
}

TankShooting* TankManager::shooting() const
{
    return m_Shooting.Get();
}

void TankManager::SetShooting(TankShooting* shooting)
{
    m_Shooting = shooting;
}

TankHealth* TankManager::health() const
{
    return m_Health.Get();
}

void TankManager::SetHealth(TankHealth* health)
{
    m_Health = health;
}

TankDisplay* TankManager::display() const
{
    return m_Display.Get();
}

void TankManager::SetDisplay(TankDisplay* display)
{
    m_Display = display;
}

// ---- server-only ----

void TankManager::SetPlayerId(int id)
{
    ENGINE_SERVER_ONLY();
    SetSyncVar(&TankManager::m_PlayerId, id);
}

void TankManager::AddPickupCurrency(int addCurrency)
{
    ENGINE_SERVER_ONLY();
    // Adds to the running total for the round, which AssignMoneyToPlayerData sets back to zero
    // after paying it out.
    SetSyncVar(&TankManager::m_RoundCurrencyCollected, m_RoundCurrencyCollected + addCurrency);
}

void TankManager::AddPickupName(const std::string& pickupName)
{
    ENGINE_SERVER_ONLY();
    SendRpc(&TankManager::RpcOnPickupCollected, pickupName);
}

void TankManager::SetRank(int rank)
{
    ENGINE_SERVER_ONLY();
    SetSyncVar(&TankManager::m_Rank, rank);
}

void TankManager::SetAwardCurrency(int currency)
{
    ENGINE_SERVER_ONLY();
    SetSyncVar(&TankManager::m_AwardCurrency, currency);
}

// ---- hooks ----

void TankManager::OnPlayerIdChanged(int playerId)
{
    // The id has to be stored first, because Initialize looks the player up by m_PlayerId.
    SetSyncVar(&TankManager::m_PlayerId, playerId);
    Initialize();
}

void TankManager::OnRankChanged(int rank)
{
    Networking::MatchEventLog::Report("RankSet", "playerNumber", playerNumber(), "rank", rank);
    // Stored before the event, which carries no value, so that handlers reading the rank get the
    // new one.
    SetSyncVar(&TankManager::m_Rank, rank);
    rankChanged();
}

void TankManager::OnRoundCurrencyChanged(int currency)
{
    SetSyncVar(&TankManager::m_RoundCurrencyCollected, currency);
    onCurrencyChanged(currency);
}

void TankManager::OnAwardCurrencyChanged(int currency)
{
    Networking::MatchEventLog::Report("AwardSet", "playerNumber", playerNumber(), "awardCurrency", currency);
    SetSyncVar(&TankManager::m_AwardCurrency, currency);
    awardCurrencyChanged();
}

void TankManager::RpcOnPickupCollected(std::string pickupName)
{
    Networking::MatchEventLog::Report("RpcOnPickupCollected", "playerNumber", playerNumber(), "pickupName",
                                      pickupName);
    if (onPickupCollected.HasHandlers())
        onPickupCollected(pickupName);
}

// ---- initialisation ----

void TankManager::OnStartClient()
{
    // Covers an id that is already set when the client starts. A negative id is passed over; the
    // hook initialises the tank when a real one arrives.
    if (!m_Initialized && m_PlayerId >= 0)
        Initialize();
}

void TankManager::Initialize()
{
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    Networking::NetworkPlayer* record = net ? net->GetPlayerById(m_PlayerId) : nullptr;
    // Leaves m_Initialized false, so a later call can still succeed once the record exists.
    if (!record)
    {
        Engine::Log::Error("[tank] tank of player " + std::to_string(m_PlayerId) +
                           " has no lobby player record; it is not initialised");
        return;
    }
    Initialize(*record);
}

void TankManager::Initialize(Networking::NetworkPlayer& player)
{
    // The id hook and OnStartClient can both lead here; without this a second pass would spawn
    // another model and add the tank to the match again.
    if (m_Initialized)
        return;
    Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    if (!library || library->GetNumberOfDefinitions() == 0)
    {
        Engine::Log::Error("[tank] no TankLibrary with tanks is loaded; put one in the menu scene");
        return;
    }
    m_Player = &player;
    // Set only after the library check, so a failed attempt does not block the next one.
    m_Initialized = true;
    int tankType = player.tankType();
    // With 5 definitions the valid types are 0 to 4; both -1 and 5 fall back to 0.
    if (tankType < 0 || tankType >= library->GetNumberOfDefinitions())
    {
        // A record that never received its player's choices (no profile on that device).
        Engine::Log::Warning("[tank] player " + std::to_string(m_PlayerId) + " chose no valid tank type (" +
                             std::to_string(tankType) + "); they drive the first one");
        tankType = 0;
    }
    m_PlayerTankType = library->GetTankDataForIndex(tankType);
    // A failure here leaves the display null and initialisation carries on, which is why later
    // uses of m_Display test it.
    SpawnDisplay();
    m_Movement = GetComponent<TankMovement>();
    m_Shooting = GetComponent<TankShooting>();
    m_Health = GetComponent<TankHealth>();
    // The display first: movement and health keep it, and shooting takes its transforms.
    if (m_Movement)
        m_Movement->Init(*this);
    if (m_Shooting)
        m_Shooting->Init(*this);
    if (m_Health)
        m_Health->Init(*this);
    if (m_Display)
        m_Display->Init(*this);
    // Comes after the parts are set up, so the match is not handed a half-built tank.
    GameManager::AddTank(*this);
    // Limited to the server, so each tank is counted once and not once per device.
    if (isServer())
        ReportTankUsed(player);
    if (player.hasAuthority())
    {
        // The owner's tank starts unable to fire until EnableControl; readiness is reported last,
        // when setup is complete.
        DisableShooting();
        player.SendSetReady();
    }
}

void TankManager::ReportTankUsed(const Networking::NetworkPlayer& player) const
{
    const GameSettings* settings = GameSettings::s_Instance();
    const bool singlePlayer = settings && settings->isSinglePlayer();
    AnalyticsHelper::PlayerUsedTankInGame(m_PlayerTankType.id, singlePlayer);
    const Data::TankDecorationLibrary* decorations = Data::TankDecorationLibrary::s_Instance();
    const int decoration = player.tankDecoration();
    // An index outside the library means there is no decoration to report; the tank itself has
    // been counted by now.
    if (!decorations || decoration < 0 || decoration >= decorations->GetNumberOfDefinitions())
        return;
    const std::string id = decorations->GetDecorationForIndex(decoration).id;
    // An entry with this id stands for wearing nothing and is left out of the figures.
    if (id != Data::TankDecorationDefinition::NONE_ID)
        AnalyticsHelper::PlayerUsedDecorationInGame(id, singlePlayer);
}

void TankManager::SpawnDisplay()
{
    if (!m_PlayerTankType.displayTemplate)
    {
        Engine::Log::Error("[tank] tank type '" + m_PlayerTankType.id + "' has no displayTemplate");
        return;
    }
    // Spawned at the tank's own position and rotation before it is attached, so the model starts
    // out lined up with it.
    Engine::GameObject& model = world().Instantiate(*m_PlayerTankType.displayTemplate, transform().position(),
                                                    transform().rotation());
    model.transform().SetParent(&transform(), true);
    m_Display = model.GetComponent<TankDisplay>();
    if (!m_Display)
        Engine::Log::Error("[tank] the display template of tank type '" + m_PlayerTankType.id +
                           "' has no TankDisplay at its root");
}

void TankManager::OnNetworkDestroy()
{
    // Clears the link only if it still points here, so a tank that has since replaced this one for
    // the player keeps its place.
    if (m_Player && m_Player->tank() == this)
        m_Player->SetTank(nullptr);
    if (GameManager* match = GameManager::s_Instance())
        match->RemoveTank(*this);
}

// ---- control and placement ----

void TankManager::EnableControl()
{
    // Each part is optional, so a tank that is only partly set up can still be switched.
    // TankHealth::SetTankActive calls this on revival and DisableControl on death.
    if (m_Movement)
        m_Movement->EnableMovement();
    if (m_Shooting)
    {
        m_Shooting->SetEnabled(true);
        m_Shooting->SetCanShoot(true);
    }
    if (m_Display)
        m_Display->ReEnableTrackParticles();
}

void TankManager::DisableControl()
{
    if (m_Movement)
        m_Movement->DisableMovement();
    DisableShooting();
}

void TankManager::DisableShooting()
{
    if (!m_Shooting)
        return;
    // Clears both switches that EnableControl sets; turning just one back on elsewhere would leave
    // the two out of step.
    m_Shooting->SetEnabled(false);
    m_Shooting->SetCanShoot(false);
}

// Gives the physics body and the transform the same pose, so neither is left at the old place.
// Without a body the transform alone is moved.
void TankManager::PlaceBody(const glm::vec3& position, const glm::quat& rotation)
{
    if (m_Movement && m_Movement->rigidbody())
    {
        m_Movement->rigidbody()->SetPosition(position);
        m_Movement->rigidbody()->SetRotation(rotation);
    }
    transform().SetPositionAndRotation(position, rotation);
}

void TankManager::MoveToSpawnLocation(Engine::Transform* spawnPoint)
{
    // A given point is remembered, so a later call with null returns the tank to it. If none was
    // ever given, the tank stays where it is.
    if (spawnPoint)
        m_AssignedSpawnPoint = spawnPoint;
    if (m_AssignedSpawnPoint)
        PlaceBody(m_AssignedSpawnPoint->position(), m_AssignedSpawnPoint->rotation());
}

void TankManager::Reset(Engine::Transform* spawnPoint)
{
    if (m_Movement)
        m_Movement->SetDefaults();
    if (m_Shooting)
        m_Shooting->SetDefaults();
    // Ends by enabling control through SetTankActive, so movement and shooting are put back to
    // their defaults before it.
    if (m_Health)
        m_Health->SetDefaults();
    if (m_Display)
        m_Display->SetEnabled(true);
    // Null is allowed and reuses the remembered point, as TankHealth::RpcDelayedReset does.
    MoveToSpawnLocation(spawnPoint);
    if (m_Display)
    {
        m_Display->SetVisibleObjectsActive(true);
        if (m_Player)
            m_Display->SetTankDecoration(m_Player->tankDecoration(), m_Player->tankDecorationMaterial(),
                                         true);
    }
}

void TankManager::Prespawn()
{
    if (m_Health)
        m_Health->SetDefaults();
    // Must follow SetDefaults, which makes the visible objects active again; in the other order
    // the tank would show before its spawn.
    if (m_Display)
        m_Display->SetVisibleObjectsActive(false);
}

void TankManager::RespawnReposition(const glm::vec3& position, const glm::quat& rotation)
{
    // A tank marked as removed stays out: both halves of the respawn skip it.
    if (m_RemovedTank)
        return;
    if (m_Health)
        m_Health->SetDefaults();
    // The tank is moved here and shown only in RespawnReactivate, so its visible parts are hidden
    // again below after SetDefaults has turned them on.
    PlaceBody(position, rotation);
    if (m_Display)
        m_Display->SetVisibleObjectsActive(false);
}

void TankManager::RespawnReactivate()
{
    if (m_RemovedTank)
        return;
    // The second half of a respawn: health was refilled by RespawnReposition and is not touched
    // here, so that call has to come first.
    if (m_Display)
        m_Display->SetVisibleObjectsActive(true);
    if (m_Movement)
    {
        m_Movement->SetDefaults();
        m_Movement->SetAudioSourceActive(true);
    }
    if (m_Shooting)
        m_Shooting->SetDefaults();
    if (m_Display && m_Player)
        m_Display->SetTankDecoration(m_Player->tankDecoration(), m_Player->tankDecorationMaterial(), false);
}

void TankManager::AssignMoneyToPlayerData()
{
    // Only the device that controls the tank pays out, so other devices do not credit their own
    // profiles with this player's earnings.
    if (!hasAuthority())
        return;
    // Pickups and award are paid as one sum: 30 collected and an award of 100 add 130.
    const int total = m_RoundCurrencyCollected + m_AwardCurrency;
    Engine::Log::Debug("Assigning " + std::to_string(total) + " Gears to player " + playerName());
    if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
        profile->AddCurrency(total);
    SetSyncVar(&TankManager::m_RoundCurrencyCollected, 0);
}
} // namespace Vostrel::TankControllers

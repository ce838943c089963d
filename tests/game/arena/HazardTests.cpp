// Mines and turrets on a host in "Dunes".
#include "ArenaMatch.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "hazards/MineController.h"
#include "hazards/Turret.h"
#include "match/GameManager.h"
#include "net/NetworkServer.h"
#include "physics/Collider.h"
#include "physics/SphereCollider.h"
#include "scene/Clock.h"

namespace VostrelTest
{
namespace
{
using Vostrel::Hazards::MineController;
using Vostrel::Hazards::Turret;

// Most tests here follow one pattern: StartMatch(), park the tanks, spawn a hazard, then run
// frames and read its state. The round-start test instead builds its own HostMatch and looks at
// the mines that belong to the arena.
class HazardTest : public ArenaMatch
{
protected:
    // Puts the tanks 20 units to either side of the field's centre, so a hazard spawned at the
    // centre touches nobody until a test moves a tank there.
    void Park()
    {
        Place(Tank(0), {-20, 0, 0});
        Place(Tank(1), {20, 0, 0});
    }
    // A mine on the field, reset and activated as a round would.
    MineController& Mine(const glm::vec3& offset)
    {
        MineController& mine = SpawnWith<MineController>("hazards/Mine", offset);
        Engine::Net::NetworkServer::Spawn(mine.gameObject());
        host().RunFrames(1);
        host().RunFrames(1);
        // Only the reset happens here. The mine is handed back still blocked, with triggered()
        // true and triggerTime() 0, so a test has to call ActivateHazard() itself before contact
        // can arm it.
        mine.ResetHazard();
        host().RunFrames(1);
        return mine;
    }
    // Asks the mesh object rather than the mine, because an exploded mine stays in the world and
    // only its mesh is hidden.
    bool MeshShown(const MineController& mine) const { return mine.m_MineMesh->activeSelf(); }
};

TEST_F(HazardTest, TheArenasMinesAreInertForTheFirstTwoSecondsOfARound)
{
    // The match resets them at round start and activates them when play begins.
    auto host = std::make_unique<HostMatch>();
    host->StartLobby({"Ann", "Bea"}, "ffa");
    host->StartMatch("Dunes");
    ASSERT_TRUE(host->RunUntil([&] { return host->Match().state() == Vostrel::GameState::TimedTransition; }));
    float roundStart = Engine::Time::time();
    std::vector<MineController*> mines = host->world().FindObjectsOfType<MineController>();
    ASSERT_EQ(mines.size(), 4u);
    host->RunFrames(1);
    // triggered() is also true while a mine is blocked, so here it means inert, not armed.
    for (auto* mine : mines)
        EXPECT_TRUE(mine->triggered()) << "blocked";
    // Only the first mine is polled. The loop below then checks all four without running another
    // frame, so they have to unblock together.
    ASSERT_TRUE(host->RunUntil([&] { return !mines[0]->triggered(); }, 3));
    EXPECT_NEAR(Engine::Time::time() - roundStart, 2, 0.05f);
    for (auto* mine : mines)
        EXPECT_FALSE(mine->triggered());
}

TEST_F(HazardTest, ATankDrivingOverAMineHasThreeSecondsToGetAway)
{
    StartMatch();
    Park();
    TankManager& ann = Tank(0);
    TankManager& bea = Tank(1);
    MineController& mine = Mine({0, 0, 0});
    Engine::LogCapture log(false);
    // Ann is on the mine when play begins and arms it.
    PlaceAt(ann, mine.transform().position());
    // Two states share triggered(): blocked has a triggerTime() of 0, armed has the time of the
    // explosion. The pair of checks tells them apart.
    ASSERT_TRUE(mine.triggered()) << "blocked before play begins";
    EXPECT_EQ(mine.triggerTime(), 0);
    mine.ActivateHazard();
    host().RunFrames(2);
    ASSERT_TRUE(mine.triggered());
    float armedAt = Engine::Time::time();
    // triggerTime() is a point on the Engine::Time clock, not a countdown: a mine armed at 10 s
    // reads about 13.
    float explodesAt = mine.triggerTime();
    EXPECT_NEAR(explodesAt - armedAt, 3, 0.05f);
    // A second tank over the armed mine changes nothing.
    Place(bea, {0, 0, 0.5f});
    // Compared exactly, since a second arming would push the explosion later and give whoever
    // stands on the mine more time.
    EXPECT_EQ(mine.triggerTime(), explodesAt);
    Place(ann, {-20, 0, 0}); // Ann got away; Bea stays
    float annBefore = ann.health()->currentHealth();
    ASSERT_TRUE(host().RunUntil([&] { return !mine.isAlive(); }, 4));
    EXPECT_NEAR(Engine::Time::time() - armedAt, 3, 0.05f);
    EXPECT_EQ(ann.health()->currentHealth(), annBefore);
    EXPECT_LT(bea.health()->currentHealth(), bea.health()->startingHealth());
    EXPECT_EQ(bea.health()->lastDamagedByPlayerNumber(), bea.playerNumber())
        << "a mine driven over credits nobody: the victim's own death";
    // The log names -1 because no player shot the mine, while Bea's health records her own number
    // as the source of the damage.
    EXPECT_TRUE(log.Contains("<color=orange>Your mine asplode. Detonated by player -1</color>"));
    host().RunFrames(1);
    EXPECT_FALSE(MeshShown(mine));
}

TEST_F(HazardTest, AMineWaitsForPlayToBeginEvenBeforeTheFirstRound)
{
    StartMatch();
    Park();
    // Fresh from the scene, never reset: a tank sitting on it leaves it idle until activated.
    MineController& mine = SpawnWith<MineController>("hazards/Mine", {-20, 0, 0});
    // The mine lies where Park() put tank 0, so there is contact from the start. Mine() is not
    // used because it would reset the mine first.
    Engine::Net::NetworkServer::Spawn(mine.gameObject());
    host().RunFor(0.5f);
    EXPECT_EQ(mine.triggerTime(), 0) << "armed before play began";
    // From here on the order is that of a round: reset, a frame, activate. The tank has not moved,
    // so the activation is what lets the contact count.
    mine.ResetHazard();
    host().RunFrames(1);
    mine.ActivateHazard();
    host().RunFrames(2);
    EXPECT_GT(mine.triggerTime(), 0) << "the tank on it arms it once play begins";
}

TEST_F(HazardTest, ATankDrivingOntoAnActiveMineUnderItsOwnMovementArmsIt)
{
    StartMatch();
    Park();
    TankManager& ann = Tank(0);
    MineController& mine = Mine({-20, 0, 0});
    mine.ActivateHazard();
    // Ann was parked on this very spot, so she is moved 8 units back. The idle half second below
    // shows that the earlier contact did not arm the mine.
    Place(ann, {-20, 0, -8}, 180); // facing the mine
    host().RunFor(0.5f);
    ASSERT_FALSE(mine.triggered()) << "armed before the tank came";
    // Steers one frame at a time with full forward input and stops as soon as the mine is armed,
    // giving up after two seconds. In the failure message -8 is the start and 0 the mine.
    for (float t = 0; t < 2 && !mine.triggered(); t += HostMatch::kFrame)
        Steer(ann, {0, 1}, HostMatch::kFrame);
    EXPECT_TRUE(mine.triggered()) << "driven onto, never armed; the tank stopped at "
                                  << ann.transform().position().z - kField.z;
}

TEST_F(HazardTest, AWeakHitOnlyRecordsTheShooterAndAStrongOneSetsItOffForItsShooter)
{
    StartMatch();
    Park();
    MineController& mine = Mine({0, 0, 0});
    mine.ActivateHazard();
    host().RunFrames(1);
    glm::vec3 at = mine.transform().position();
    // 19 and 20 sit on either side of the limit, which is inclusive: 20 is enough.
    Blast(at, 19, 0);
    EXPECT_TRUE(mine.isAlive());
    EXPECT_FALSE(mine.triggered());
    // A strong hit destroys the mine at once, without the three-second wait of a contact. The
    // credit goes to player 1, who fired it, not to player 0 of the weak hit.
    Blast(at, 20, 1);
    EXPECT_FALSE(mine.isAlive());
    EXPECT_EQ(mine.detonatedByPlayer(), 1);
}

TEST_F(HazardTest, AnExplodedMineIgnoresContactAndShotsUntilTheNextRoundStart)
{
    StartMatch();
    Park();
    MineController& mine = Mine({0, 0, 0});
    mine.ActivateHazard();
    host().RunFrames(1);
    glm::vec3 at = mine.transform().position();
    Blast(at, 50, 1);
    ASSERT_FALSE(mine.isAlive());
    host().RunFrames(1);
    EXPECT_FALSE(MeshShown(mine));
    // Opened after the first explosion, so its message is not caught and a match below could only
    // come from a second one.
    Engine::LogCapture log;
    Blast(at, 50, 0);
    PlaceAt(Tank(0), at);
    // Four seconds outlast the three-second fuse, so a mine wrongly armed by the shot or the tank
    // would have gone off by then.
    host().RunFor(4);
    EXPECT_EQ(mine.detonatedByPlayer(), 1);
    EXPECT_FALSE(log.Contains("asplode"));

    // The next round start brings it back, visible, idle and blocked; play arms it again.
    mine.ResetHazard();
    host().RunFrames(1);
    EXPECT_TRUE(MeshShown(mine));
    EXPECT_TRUE(mine.triggered());
    EXPECT_EQ(mine.triggerTime(), 0);
    mine.ActivateHazard();
    host().RunFrames(2);
    EXPECT_GT(mine.triggerTime(), 0) << "Ann, still on it, arms it again";
}

TEST_F(HazardTest, ATurretHoldsFireTooCloseOrPointingAway)
{
    StartMatch();
    Park();
    Engine::GameObject& target = host().world().CreateGameObject("Target");
    // The first two cases bracket the shortest range, between 4.9 and 5.5, which holds although
    // m_MinFiringDistance is set to 0. The last two bracket the aim: cos 25° is about 0.906 and
    // fires, cos 26.5° is about 0.895 and does not.
    struct Case
    {
        float distance, degreesOff;
        bool fires;
    } cases[] = {{4.9f, 0, false}, {5.5f, 0, true}, {12, 0, true}, {12, 25, true}, {12, 26.5f, false}};
    float z = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degreesOff);
        // Every case gets a fresh turret 40 units further on, so shotsFired() starts anew. The one
        // target is moved along with it.
        z += 40;
        Turret& turret = SpawnWith<Turret>("hazards/Turret", {0, 0, z});
        turret.m_FollowPlayer = false;
        turret.m_MinFiringDistance = 0;
        turret.m_TurretRotationMultiplier = 0; // the head stays where it points
        glm::vec3 base = turret.transform().position();
        glm::vec3 dir = Engine::Mathf::AngleAxis(c.degreesOff, Engine::Mathf::Up) * Engine::Mathf::Forward;
        target.transform().SetPosition(base + dir * c.distance);
        turret.m_FollowTransforms = {&target.transform()};
        host().RunFrames(3);
        // The target is followed in the silent cases too, so a turret that holds its fire has not
        // simply lost its target.
        EXPECT_EQ(turret.currentFollowTransform(), &target.transform());
        EXPECT_EQ(turret.shotsFired() > 0, c.fires) << "dot " << turret.targetDot();
        // Switched off so that it cannot go on following the shared target during the next case.
        turret.gameObject().SetActive(false);
    }
}

TEST_F(HazardTest, ATurretKeepsItsTargetUntilItLeavesTheBandThenTakesTheNearest)
{
    StartMatch();
    Park();
    Turret& turret = SpawnWith<Turret>("hazards/Turret", {0, 0, 30});
    turret.m_FollowPlayer = false;
    turret.m_MinFiringDistance = 4;
    turret.m_MaxFiringDistance = 12;
    glm::vec3 base = turret.transform().position();
    auto& near = host().world().CreateGameObject("Near");
    auto& far = host().world().CreateGameObject("Far");
    far.transform().SetPosition(base + glm::vec3(0, 0, 11));
    near.transform().SetPosition(base + glm::vec3(0, 0, -8));
    // The farther target is listed first and both are within the band of 4 to 12, at 11 and 8, so
    // picking the second shows that distance decides, not list order.
    turret.m_FollowTransforms = {&far.transform(), &near.transform()};
    host().RunFrames(2);
    EXPECT_EQ(turret.currentFollowTransform(), &near.transform());
    near.transform().SetPosition(base + glm::vec3(0, 0, -3)); // closer than the minimum: kept
    host().RunFrames(2);
    EXPECT_EQ(turret.currentFollowTransform(), &near.transform());
    near.transform().SetPosition(base + glm::vec3(0, 0, -30)); // out of reach: the other one
    host().RunFrames(2);
    EXPECT_EQ(turret.currentFollowTransform(), &far.transform());
    // The other target is still 30 units away, beyond the maximum of 12, so nothing can take the
    // place of the destroyed one.
    host().world().Destroy(far);
    host().RunFrames(2);
    EXPECT_EQ(turret.currentFollowTransform(), nullptr) << "a target that is gone is dropped";
}

TEST_F(HazardTest, ATurretKillCreditsNobody)
{
    StartMatch();
    TankManager& bea = Tank(1);
    Place(Tank(0), {-30, 0, 0});
    Place(bea, {0, 0, 0});
    Turret& turret = SpawnWith<Turret>("hazards/Turret", {0, 0, 12});
    turret.m_FollowPlayer = false;
    turret.m_TurretFireTimer = 0.5f;
    turret.m_FollowTransforms = {&bea.transform()};
    // Scores are noted before the kill, so that only what it changes is judged.
    int beaScore = bea.score(), annScore = Tank(0).score();
    ASSERT_TRUE(host().RunUntil([&] { return !bea.health()->isAlive(); }, 30)) << "the turret should hit";
    EXPECT_EQ(bea.health()->lastDamagedByPlayerNumber(), Vostrel::TankControllers::DamageOwner::TURRET);
    host().RunFrames(2);
    EXPECT_EQ(Tank(0).score(), annScore);
    // At most, not equal: dying may cost Bea points, but must not earn her any.
    EXPECT_LE(bea.score(), beaScore) << "no kill credited for a turret shell";
}
} // namespace
} // namespace VostrelTest

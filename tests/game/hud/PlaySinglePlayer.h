/*
 * Takes a host from its settings to a level in play, one stage after another. Each wait confirms
 * what the next stage relies on, first the initialised player, then the tank, and the first stage
 * that fails ends the call with a message naming it. The caller must have chosen the map and mode
 * in the settings beforehand.
 */
#pragma once
// Into the single-player level the host's settings name: the one-player host, the scene change,
// the one tank and play.
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"

#include <gtest/gtest.h>

namespace VostrelTest
{
inline ::testing::AssertionResult PlaySinglePlayer(HostMatch& host)
{
    using Vostrel::GameManager;
    host.net().SetNetworkPort(0);
    host.net().SetServerBindAddress("127.0.0.1");
    host.net().StartSinglePlayerMode(nullptr);
    if (!host.RunUntil([&] { return host.Players().size() == 1 && host.Players()[0]->m_Initialized; }))
        return ::testing::AssertionFailure() << "the one player never joined";
    host.net().ProgressToGameScene();
    if (!host.RunUntil([&] { return GameManager::s_Instance() && GameManager::Tanks().size() == 1; }))
        return ::testing::AssertionFailure() << "the level's tank never came";
    // A level without a briefing has no start modal, so the press is skipped.
    if (host.Match().startGameModal() && !host.PressBriefingStart())
        return ::testing::AssertionFailure() << "the briefing's START could not be pressed";
    if (!host.RunUntil([&] { return host.Match().state() == Vostrel::GameState::Playing; }, 5))
        return ::testing::AssertionFailure() << "the level never started playing";
    return ::testing::AssertionSuccess();
}
} // namespace VostrelTest

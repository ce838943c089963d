#pragma once
// The matchmaking service a host runs in its own process when the configured one does
// not answer, so a lone machine can still host and join matches.
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"

#include <memory>
#include <string>

class EmbeddedMatchmaker
{
public:
    // Listens on 127.0.0.1:port (0: a free port); throws std::runtime_error when it cannot.
    explicit EmbeddedMatchmaker(int port);
    ~EmbeddedMatchmaker();
    EmbeddedMatchmaker(const EmbeddedMatchmaker&) = delete;
    EmbeddedMatchmaker& operator=(const EmbeddedMatchmaker&) = delete;

    std::string url() const;

private:
    std::unique_ptr<Engine::Matchmaking::MatchService> m_Service;
    std::unique_ptr<Engine::Matchmaking::MatchServer> m_Server;
};

// True when a matchmaking service at url answers a list request within the time.
bool MatchmakerAnswers(const std::string& url, double timeoutSeconds = 2.0);

struct MatchmakerChoice
{
    std::string url;
    // Set when this process serves the matches itself.
    std::unique_ptr<EmbeddedMatchmaker> embedded;
    // What the player is told about the choice; empty when the configured one answered.
    std::string message;
};

// A host: the configured service if it answers, else one of its own on 127.0.0.1, on the
// configured port when that is a local address (so guests given the same URL find it; port 0
// picks a free one), otherwise on the well-known default port.
MatchmakerChoice ChooseHostMatchmaker(const std::string& configuredUrl);

// A guest: the configured service; for a service on another machine that does not answer,
// the well-known local one when that answers (where a host given the same URL serves).
std::string ChooseGuestMatchmaker(const std::string& configuredUrl);

/*
 * Decides which matchmaking service a host or guest uses, and can run one inside this process. A
 * host probes its configured URL and, when nothing answers, starts an EmbeddedMatchmaker whose URL
 * it then uses; a guest only chooses between addresses. The probe is an ordinary match listing, so
 * another program on the port does not count merely for accepting connections.
 */
#include "EmbeddedMatchmaker.h"

#include "Arguments.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchmakerClient.h"

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

using namespace Engine::Matchmaking;

// The server works on *m_Service, so the service has to exist first. An exception from Bind leaves
// the constructor, and ChooseHostMatchmaker relies on that to try another port.
EmbeddedMatchmaker::EmbeddedMatchmaker(int port)
    : m_Service(std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>())),
      m_Server(std::make_unique<MatchServer>(*m_Service))
{
    m_Server->Bind("127.0.0.1", port);
    m_Server->Start();
}

EmbeddedMatchmaker::~EmbeddedMatchmaker()
{
    m_Server->Stop();
}

std::string EmbeddedMatchmaker::url() const
{
    return "http://127.0.0.1:" + std::to_string(m_Server->port());
}

bool MatchmakerAnswers(const std::string& url, double timeoutSeconds)
{
    MatchmakerClientSettings settings;
    settings.connectTimeoutSeconds = timeoutSeconds;
    settings.readTimeoutSeconds = timeoutSeconds;
    // Declared outside the try block so that they outlive the client, whose callback writes to
    // them.
    bool answered = false;
    bool reached = false;
    try
    {
        MatchmakerClient client(url, settings);
        client.ListMatches(0, 1,
                           [&](bool success, const std::string&, const std::vector<MatchInfoSnapshot>&)
                           {
                               answered = true;
                               reached = success;
                           });
        // Leaves room for the connect and the read timeout plus 100 ms: a timeout of 1.5 s gives
        // 3100 ms.
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 2000) + 100);
        while (!answered && std::chrono::steady_clock::now() < deadline)
        {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return reached;
}

namespace
{
// The port of a URL on this machine's loopback address (0: any free one), or -1 when it names
// another machine.
int LocalPort(const std::string& url)
{
    static const std::regex LOCAL(R"(^http://(?:127\.0\.0\.1|localhost):(\d{1,5})(?:/.*)?$)");
    std::smatch match;
    if (!std::regex_match(url, match, LOCAL))
        return -1;
    // At most five digits match, so stoi cannot overflow; 70000 still gets here and becomes -1.
    int port = std::stoi(match[1]);
    return port <= 65535 ? port : -1;
}
} // namespace

// The returned choice owns the embedded server, and destroying it stops the service, so keep it
// for as long as its url is in use.
MatchmakerChoice ChooseHostMatchmaker(const std::string& configuredUrl)
{
    MatchmakerChoice choice;
    if (MatchmakerAnswers(configuredUrl))
    {
        choice.url = configuredUrl;
        return choice;
    }
    int port = LocalPort(configuredUrl);
    // A URL on another machine gives no port to serve on here, so the default one, 8770, is tried.
    if (port < 0)
        port = LocalPort(DEFAULT_MATCHMAKER_URL);
    try
    {
        choice.embedded = std::make_unique<EmbeddedMatchmaker>(port);
        choice.url = choice.embedded->url();
        choice.message =
            "no matchmaker answered at " + configuredUrl + "; started one in this process on " + choice.url;
    }
    catch (const std::exception&)
    {
        // The port is held by something that is not a matchmaker: serve anyway, on a free port.
        choice.embedded = std::make_unique<EmbeddedMatchmaker>(0);
        choice.url = choice.embedded->url();
        choice.message = "no matchmaker answered at " + configuredUrl + " and port " + std::to_string(port) +
                         " is taken; started one in this process on " + choice.url +
                         " (guests need --matchmaker " + choice.url + ")";
    }
    return choice;
}

std::string ChooseGuestMatchmaker(const std::string& configuredUrl)
{
    // A host given a local URL serves on that very port, never on the default one: looking
    // there would only find somebody else's matches.
    if (configuredUrl == DEFAULT_MATCHMAKER_URL || LocalPort(configuredUrl) >= 0 ||
        MatchmakerAnswers(configuredUrl))
        return configuredUrl;
    // Reached only for a URL on another machine that did not answer. The local default replaces it
    // only if it answers itself.
    return MatchmakerAnswers(DEFAULT_MATCHMAKER_URL) ? DEFAULT_MATCHMAKER_URL : configuredUrl;
}

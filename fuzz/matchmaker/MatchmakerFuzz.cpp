// Runs scripts of requests (MatchScript.h) against the matchmaker's rules in this process,
// as hostile devices would send them, and checks what no request may break: a wrong token
// changes nothing, a destroyed match takes no guest, a page holds no more than asked and
// no match more players than its size, every refusal is a 4xx/5xx with a message.
// Inputs that start with HTTP_MARKER are raw HTTP requests for the service's HTTP front
// instead (parsing, head and body limits, chunked bodies, the routes' body readers): every
// answer is well formed, no request makes a handler fail, and without the host's token the
// match stays.
// Built as a libFuzzer target (VOSTREL_FUZZ) and as a standalone replay tool.
#include "MatchScript.h"
#include "core/Log.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace Engine;
using namespace Engine::Matchmaking;
using namespace Engine::Fuzz::MatchScript;

constexpr int MAX_OPS = 256;

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "matchmaker fuzz: %s\n", what.c_str());
    std::abort();
}

struct KnownMatch
{
    NetworkId id = 0;
    std::string hostToken;
    std::string lastGuestToken;
    NodeId lastGuestNode = 0;
    std::string address;
    int port = 0;
    bool destroyed = false;
};

uint64_t s_Scripts = 0;
uint64_t s_Accepted = 0;
uint64_t s_Refused = 0;
uint64_t s_HttpInputs = 0;
uint64_t s_HttpAnswers = 0;

class ScriptRun
{
public:
    ScriptRun(const uint8_t* data, size_t size) : m_Script(data, size)
    {
        MatchServiceSettings settings;
        settings.clock = [this] { return m_Now; };
        m_Service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
    }

    void Run()
    {
        for (int op = 0; op < MAX_OPS && !m_Script.atEnd(); ++op)
            Step(static_cast<Op>(m_Script.Byte() % OP_COUNT));
    }

private:
    void Step(Op op)
    {
        switch (op)
        {
        case CREATE:
            return Create();
        case LIST:
            return List();
        case JOIN:
            return Join();
        case SET_LISTED:
        {
            auto [match, known] = PickMatch();
            Token token = PickToken(known);
            bool listed = m_Script.Byte() & 1;
            if (match)
                CheckHostOnly("setting listed", m_Service->SetListed(*match, token.text, listed), token);
            return;
        }
        case DESTROY:
        {
            auto [match, known] = PickMatch();
            Token token = PickToken(known);
            if (!match)
                return;
            Outcome<Done> outcome = m_Service->Destroy(*match, token.text);
            CheckHostOnly("destroying", outcome, token);
            if (outcome && known)
                known->destroyed = true;
            return;
        }
        case DROP:
        {
            auto [match, known] = PickMatch();
            NodeId node = m_Script.U16();
            Token token = PickToken(known);
            if (!match)
                return;
            Outcome<Done> outcome = m_Service->DropNode(*match, node, token.text);
            Count(outcome);
            if (outcome && !token.host && !(token.guest && known && node == known->lastGuestNode))
                Broken("a node was dropped with neither the host's token nor its own");
            return;
        }
        case REFRESH:
        {
            auto [match, known] = PickMatch();
            Token token = PickToken(known);
            if (match)
                CheckHostOnly("refreshing", m_Service->Refresh(*match, token.text), token);
            return;
        }
        case WAIT:
            m_Now += m_Script.Byte();
            return;
        case SWEEP:
            m_Service->RemoveExpired();
            return;
        case OP_COUNT:
            return;
        }
    }

    void Create()
    {
        CreateMatchRequest request;
        std::string address = ADDRESSES[m_Script.Byte() % std::size(ADDRESSES)];
        request.name = m_Script.Text();
        request.size = static_cast<int8_t>(m_Script.Byte());
        request.listed = m_Script.Byte() & 1;
        request.port = m_Script.U16();
        Outcome<MatchInfo> outcome = m_Service->Create(request, address);
        Count(outcome);
        if (!outcome)
            return;
        const MatchInfo& info = *outcome.value;
        if (info.networkId == 0 || info.accessToken.size() != 2 * Limits::TOKEN_BYTES || !info.isHost)
            Broken("a created match came back without an id, a whole host token or its host flag");
        if (info.address != address || info.port != request.port)
            Broken("a created match does not carry the address it was seen from and its port");
        KnownMatch known;
        known.id = info.networkId;
        known.hostToken = info.accessToken;
        known.address = address;
        known.port = request.port;
        m_Matches.push_back(known);
    }

    void List()
    {
        int page = static_cast<int8_t>(m_Script.Byte());
        int size = m_Script.Byte();
        auto outcome = m_Service->List(page, size);
        Count(outcome);
        if (!outcome)
        {
            if (page >= 0 && size >= 1 && size <= Limits::MAX_PAGE_SIZE)
                Broken("a valid page request was refused: " + outcome.error.message);
            return;
        }
        if (outcome.value->size() > static_cast<size_t>(size))
            Broken("a page holds more matches than asked for");
        for (const MatchInfoSnapshot& match : *outcome.value)
        {
            if (match.currentSize < 1 || match.currentSize > match.maxSize)
                Broken("a listed match holds " + std::to_string(match.currentSize) + " of " +
                       std::to_string(match.maxSize) + " players");
            if (const KnownMatch* known = Find(match.networkId); known && known->destroyed)
                Broken("a destroyed match is still listed");
        }
    }

    void Join()
    {
        auto [match, known] = PickMatch();
        if (!match)
            return;
        Outcome<MatchInfo> outcome = m_Service->Join(*match);
        Count(outcome);
        if (!outcome)
            return;
        if (known && known->destroyed)
            Broken("a destroyed match took a guest");
        if (known && (outcome.value->address != known->address || outcome.value->port != known->port))
            Broken("a join answered another address than the host's");
        if (outcome.value->isHost)
            Broken("a guest was told it is the host");
        if (known)
        {
            known->lastGuestToken = outcome.value->accessToken;
            known->lastGuestNode = outcome.value->nodeId;
        }
    }

    // The match operand: an id, and the script's record of it when it is one the script made.
    std::pair<std::optional<NetworkId>, KnownMatch*> PickMatch()
    {
        uint8_t pick = m_Script.Byte();
        if (pick >= MATCH_TEXT)
        {
            std::optional<NetworkId> id = ParseNetworkId(m_Script.Text());
            return {id, id ? Find(*id) : nullptr};
        }
        if (m_Matches.empty())
            return {NetworkId{0}, nullptr};
        KnownMatch& known = m_Matches[pick % m_Matches.size()];
        return {known.id, &known};
    }

    // The token operand, and whether the match gave it out to its host or to its last guest.
    struct Token
    {
        std::string text;
        bool host = false;
        bool guest = false;
    };
    Token PickToken(const KnownMatch* match)
    {
        switch (static_cast<TokenKind>(m_Script.Byte() % TOKEN_KIND_COUNT))
        {
        case TOKEN_HOST:
            return match ? Token{match->hostToken, true, false} : Token{};
        case TOKEN_LAST_GUEST:
            return match ? Token{match->lastGuestToken, false, !match->lastGuestToken.empty()} : Token{};
        case TOKEN_OTHER_HOST:
            for (const KnownMatch& other : m_Matches)
                if (&other != match)
                    return Token{other.hostToken};
            return Token{};
        case TOKEN_TEXT:
        case TOKEN_KIND_COUNT:
            break;
        }
        return Token{m_Script.Text()};
    }

    void CheckHostOnly(const char* what, const Outcome<Done>& outcome, const Token& token)
    {
        Count(outcome);
        if (outcome && !token.host)
            Broken(std::string(what) + " succeeded without the match's host token");
    }

    template <class T> void Count(const Outcome<T>& outcome)
    {
        if (outcome)
        {
            ++s_Accepted;
            return;
        }
        ++s_Refused;
        if (outcome.error.status < 400 || outcome.error.status > 599 || outcome.error.message.empty())
            Broken("a refusal with status " + std::to_string(outcome.error.status) + " and message '" +
                   outcome.error.message + "'");
    }

    KnownMatch* Find(NetworkId id)
    {
        for (KnownMatch& m : m_Matches)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    Reader m_Script;
    double m_Now = 1000.0;
    std::unique_ptr<MatchService> m_Service;
    std::vector<KnownMatch> m_Matches;
};

// Raw requests through the HTTP front, against a service holding one match with one guest.
class HttpRun
{
public:
    HttpRun()
    {
        MatchServiceSettings settings;
        settings.clock = [] { return 1000.0; };
        m_Service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
        m_Server = std::make_unique<MatchServer>(*m_Service);
        Outcome<MatchInfo> host = m_Service->Create({"Host", 4, true, 7777}, ADDRESSES[0]);
        Outcome<MatchInfo> guest = host ? m_Service->Join(host.value->networkId) : Outcome<MatchInfo>{};
        if (!host || !guest)
            Broken("the match the requests meet could not be made");
        m_Host = *host.value;
        m_Guest = *guest.value;
    }

    void Run(std::string_view input)
    {
        std::string requests = Filled(input);
        LogCapture log;
        std::string answers = m_Server->Answer(requests, ADDRESSES[1]);
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Error)
                Broken("a request made a handler fail: " + line.text);
        // An answer to HEAD has a length but no body: answers after it cannot be told apart.
        CheckAnswers(answers, requests.find("HEAD") == std::string::npos);
        if (requests.find(m_Host.accessToken) == std::string::npos &&
            !m_Service->Seats(m_Host.networkId, m_Host.accessToken))
            Broken("the match is gone, and no request held its host's token");
    }

private:
    std::string Filled(std::string_view input) const
    {
        const std::pair<std::string_view, std::string> words[] = {
            {"$ID", FormatNetworkId(m_Host.networkId)},
            {"$HOST", m_Host.accessToken},
            {"$GUEST", m_Guest.accessToken},
            {"$NODE", std::to_string(m_Guest.nodeId)},
        };
        std::string out;
        for (std::size_t at = 0; at < input.size();)
        {
            bool replaced = false;
            for (const auto& [word, value] : words)
                if (input.substr(at, word.size()) == word)
                {
                    out += value;
                    at += word.size();
                    replaced = true;
                    break;
                }
            if (!replaced)
                out += input[at++];
        }
        return out;
    }

    // Each answer: a status line, a head, a refusal's body a JSON object naming the error. When
    // the answers cannot be told apart, only the first status line and head.
    static void CheckAnswers(std::string_view answers, bool apart)
    {
        for (bool first = true; !answers.empty() && (first || apart); first = false)
        {
            if (answers.substr(0, 9) != "HTTP/1.1 " || answers.size() < 12)
                Broken("an answer does not start with a status line: " + std::string(answers.substr(0, 40)));
            int status = std::atoi(std::string(answers.substr(9, 3)).c_str());
            std::size_t headEnd = answers.find("\r\n\r\n");
            if (status < 100 || status > 599 || headEnd == std::string_view::npos)
                Broken("an answer with status " + std::string(answers.substr(9, 3)) +
                       " or without an end of its head");
            std::string_view head = answers.substr(0, headEnd + 2);
            std::size_t length = 0;
            if (std::size_t at = head.find("Content-Length: "); at != std::string_view::npos)
                length = std::strtoul(std::string(head.substr(at + 16, 12)).c_str(), nullptr, 10);
            std::string_view body = answers.substr(headEnd + 4, length);
            ++s_HttpAnswers;
            if (apart && status >= 400 && body.size() == length && length > 0)
            {
                nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
                if (!parsed.is_object() || !parsed.contains("error") || !parsed["error"].is_string())
                    Broken("a refusal whose body names no error: " + std::string(body));
            }
            answers.remove_prefix(std::min(answers.size(), headEnd + 4 + length));
        }
    }

    std::unique_ptr<MatchService> m_Service;
    std::unique_ptr<MatchServer> m_Server;
    MatchInfo m_Host;
    MatchInfo m_Guest;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view marker = HTTP_MARKER;
    if (input.substr(0, marker.size()) == marker)
    {
        HttpRun().Run(input.substr(marker.size()));
        ++s_HttpInputs;
        return 0;
    }
    ScriptRun(data, size).Run();
    ++s_Scripts;
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(
        argc, argv, "matchmaker_replay",
        "Runs each file as a script of matchmaking requests, or as raw HTTP requests when it starts with "
        "\"HTTP\\n\" (fuzz/matchmaker/MatchScript.h); exits 0 when no request broke the service's rules.",
        []
        {
            std::cout << "script requests accepted: " << s_Accepted << ", refused: " << s_Refused
                      << "; raw HTTP inputs: " << s_HttpInputs << ", answers: " << s_HttpAnswers << "\n";
            return 0;
        });
}
#endif

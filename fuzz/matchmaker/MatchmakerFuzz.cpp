// Runs scripts of requests (MatchScript.h) against the matchmaker's rules in this process,
// as hostile devices would send them, and checks what no request may break: a wrong token
// changes nothing, a destroyed match takes no guest, a page holds no more than asked and
// no match more players than its size, every refusal is a 4xx/5xx with a message.
// Built as a libFuzzer target (VOSTREL_FUZZ) and as a standalone replay tool.
#include "MatchScript.h"
#include "core/Log.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchService.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Engine;
using namespace Engine::Matchmaking;
using namespace Engine::Fuzz::MatchScript;

// Caps the requests one input can cost; script bytes after the 256th operation are left unread.
constexpr int MAX_OPS = 256;

// Aborting turns a broken rule into a crash that the fuzzer or replay run notices. Since it never
// returns, callers go straight on to code that relies on the check having passed.
[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "matchmaker fuzz: %s\n", what.c_str());
    std::abort();
}

// The script's own record of a match, taken from the service's answers and held against its later
// ones. It stays in the list after a destroy, so later operations can still aim at the dead match.
struct KnownMatch
{
    NetworkId id = 0;
    std::string hostToken;
    // Empty until a join succeeds; PickToken relies on that to tell whether there is a guest at
    // all.
    std::string lastGuestToken;
    NodeId lastGuestNode = 0;
    std::string address;
    int port = 0;
    bool destroyed = false;
};

uint64_t s_Scripts = 0;
uint64_t s_Accepted = 0;
uint64_t s_Refused = 0;

// One script against a service, store and clock of its own, so no match carries over to the next
// input. Only the file's totals outlive it.
class ScriptRun
{
public:
    ScriptRun(const uint8_t* data, size_t size) : m_Script(data, size)
    {
        MatchServiceSettings settings;
        // The service reads time through this object, so a ScriptRun must stay where it was built.
        // Time moves only by WAIT, which makes a script replay the same way each time.
        settings.clock = [this] { return m_Now; };
        m_Service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
    }

    void Run()
    {
        // Each pass consumes at least the operation byte, so the loop ends with the script. The
        // modulo gives every byte a meaning: 11 % 9 is 2, a JOIN.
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
            // Operands are read in script order, and all of them before the match is tested, so a
            // request that is skipped still leaves the reader at the next operation.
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
            // Only an accepted destroy marks the record; from then on Join and List treat any sign
            // of the match as a broken rule.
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
            // The host may drop any node, a guest only itself. If the last guest is node 3, its
            // token may drop node 3, but success on node 4 aborts.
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
            // Records of swept matches are not marked here. That is harmless to the checks, as
            // none of them demands that a request on a known match succeeds.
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
        // Read as signed so that sizes below zero reach the service too: byte 0xFF becomes -1.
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
        // Growing the vector can move the records, so a KnownMatch pointer holds only within the
        // operation that picked it.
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
            // Only in-range requests must succeed, including a page past the last match. Outside
            // the range the service may refuse, and Count checks the form of that refusal.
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
            // Each join overwrites the one before, so token and node always belong to the same,
            // latest guest.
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
            // Text that does not parse yields no id, and the caller sends nothing. An id that
            // parses but is not the script's is still sent, with a null record.
            return {id, id ? Find(*id) : nullptr};
        }
        // Create insists on a nonzero id, so 0 stands for a match that the script never made.
        if (m_Matches.empty())
            return {NetworkId{0}, nullptr};
        // With three matches, pick 7 lands on index 1. Destroyed ones count too.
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
            // Without a record there is no token to offer, so an empty one goes out, with both
            // flags false.
            return match ? Token{match->hostToken, true, false} : Token{};
        case TOKEN_LAST_GUEST:
            return match ? Token{match->lastGuestToken, false, !match->lastGuestToken.empty()} : Token{};
        case TOKEN_OTHER_HOST:
            // A genuine token for the wrong match: the flags stay false, so a host-only request
            // that accepts it aborts.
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

    // Works in one direction only: success needs the host's token, but a refused host token is
    // fine, since the match may be destroyed or expired.
    void CheckHostOnly(const char* what, const Outcome<Done>& outcome, const Token& token)
    {
        Count(outcome);
        if (outcome && !token.host)
            Broken(std::string(what) + " succeeded without the match's host token");
    }

    // Every outcome passes through here, so the form of a refusal is checked for all requests that
    // return one.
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

    // Finds destroyed matches as well, which List needs to notice one that is still listed.
    KnownMatch* Find(NetworkId id)
    {
        for (KnownMatch& m : m_Matches)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    Reader m_Script;
    // Declared ahead of the service, whose clock reads it, so it is set before the service exists
    // and outlives it.
    double m_Now = 1000.0;
    std::unique_ptr<MatchService> m_Service;
    std::vector<KnownMatch> m_Matches;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    // The temporary dies at the end of this statement, taking the service and its store with it
    // before the next input.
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
        "Runs each file as a script of matchmaking requests (fuzz/matchmaker/MatchScript.h); exits 0 when "
        "no request broke the service's rules.",
        []
        {
            // A broken rule has already aborted the process, so only totals are left to report.
            // Many refusals beside few accepted requests suggest that the inputs rarely get past
            // the service's first checks.
            std::cout << "requests accepted: " << s_Accepted << ", refused: " << s_Refused << "\n";
            return 0;
        });
}
#endif

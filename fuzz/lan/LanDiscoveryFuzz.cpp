// Feeds one datagram to the discovery decoders, as a host (a query) and as a listing device
// (an answer). A query that reads is answered within its own size; an answer that reads
// writes out bytes that read back to the same answer.
#include "net/LanMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "lan_discovery: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Engine::Net::Lan;
    std::span<const uint8_t> bytes(data, size);
    if (std::optional<Query> query = DecodeQuery(bytes))
    {
        if (query->size != size)
            Broken("a query's room is not its size");
        SessionInfo info;
        info.name = std::string(100, 'n');
        info.mode = "ffa";
        info.map = "Dunes";
        info.maxPlayers = 4;
        info.gamePort = 7777;
        if (EncodeAnswer({query->nonce, info}, query->size).size() > size)
            Broken("an answer outgrew its query");
    }
    if (std::optional<Answer> answer = DecodeAnswer(bytes))
    {
        std::vector<uint8_t> again = EncodeAnswer(*answer, MAX_QUERY);
        if (again != std::vector<uint8_t>(data, data + size))
            Broken("an answer does not write back the same");
    }
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(argc, argv, "lan_discovery_replay",
                                    "Feeds each file to the discovery decoders; aborts on a broken rule.");
}
#endif

/*
 * Turns queries and answers into big-endian bytes and back. The encoders append fields with Put;
 * the decoders pull them in the same order through Reader, which records a failed read in ok
 * instead of stopping, so each decoder tests ok before it returns a value. A query's size is not a
 * field: it is the datagram's own length, which later serves as the limit for EncodeAnswer.
 */
#include "net/LanMessages.h"

namespace Engine::Net::Lan
{
namespace
{
constexpr uint8_t KIND_QUERY = 1, KIND_ANSWER = 2;
// magic, version, kind, nonce, hostId, port, networkId, players, maxPlayers, three lengths
constexpr size_t ANSWER_FIXED = 4 + 1 + 1 + 4 + 4 + 2 + 8 + 1 + 1 + 3;

// Most significant byte first: 0x1234 in 2 bytes goes out as 0x12, 0x34. Bits above the requested
// width are dropped.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Reader
{
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool ok = true;
    uint64_t Get(int count)
    {
        // at never passes the end, so the subtraction cannot wrap. A short read leaves at where it
        // was, so a later, smaller read may still succeed, but ok stays false.
        if (bytes.size() - at < static_cast<size_t>(count))
        {
            ok = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | bytes[at++];
        return value;
    }
    std::string Text()
    {
        size_t length = Get(1);
        if (!ok || length > MAX_TEXT || bytes.size() - at < length)
        {
            ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length;
        // A control byte rejects the whole message; bytes of 0x80 and up pass, as UTF-8 needs
        // them.
        for (unsigned char c : text)
            if (c < 0x20 || c == 0x7f)
                ok = false;
        return text;
    }
};

// At most max bytes, not splitting a UTF-8 character.
std::string Cut(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t end = max;
    // Steps back while the first byte to be dropped is a continuation byte. For 61 C3 A9 with max
    // 2, A9 moves end to 1, where C3 starts a character, so only 61 is kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
} // namespace

std::vector<uint8_t> EncodeQuery(const Query& query)
{
    std::vector<uint8_t> out;
    Put(out, QUERY_MAGIC, 4);
    Put(out, VERSION, 1);
    Put(out, KIND_QUERY, 1);
    Put(out, query.nonce, 4);
    // The padding is the room the answer may take.
    out.resize(std::max(query.size, out.size()), 0);
    return out;
}

std::optional<Query> DecodeQuery(std::span<const uint8_t> bytes)
{
    if (bytes.size() > MAX_QUERY)
        return std::nullopt;
    Reader r{bytes};
    // A read past the end gives 0, which equals none of these constants, so a datagram too short
    // for them stops here.
    if (r.Get(4) != QUERY_MAGIC || r.Get(1) != VERSION || r.Get(1) != KIND_QUERY)
        return std::nullopt;
    Query query;
    query.nonce = static_cast<uint32_t>(r.Get(4));
    // Bytes after the nonce are padding: they are counted but not examined.
    query.size = bytes.size();
    if (!r.ok)
        return std::nullopt;
    return query;
}

std::vector<uint8_t> EncodeAnswer(const Answer& answer, size_t limit)
{
    const SessionInfo& s = answer.info;
    if (limit < ANSWER_FIXED)
        return {};
    // The name gives way first, then the map, then the mode.
    size_t room = limit - ANSWER_FIXED;
    // Each text takes from what the one before left. With limit 100 the room is 71: a 64-byte mode
    // leaves 7 for the map, and a 7-byte map leaves nothing for the name.
    std::string mode = Cut(s.mode, std::min(MAX_TEXT, room));
    room -= mode.size();
    std::string map = Cut(s.map, std::min(MAX_TEXT, room));
    room -= map.size();
    std::string name = Cut(s.name, std::min(MAX_TEXT, room));
    std::vector<uint8_t> out;
    Put(out, ANSWER_MAGIC, 4);
    Put(out, VERSION, 1);
    Put(out, KIND_ANSWER, 1);
    Put(out, answer.nonce, 4);
    Put(out, s.hostId, 4);
    Put(out, s.gamePort, 2);
    Put(out, s.networkId, 8);
    Put(out, s.players, 1);
    Put(out, s.maxPlayers, 1);
    // The wire order is name, mode, map, not the order of cutting above, and DecodeAnswer relies
    // on it. Cut keeps each length within MAX_TEXT, so one byte holds it.
    for (const std::string* text : {&name, &mode, &map})
    {
        Put(out, text->size(), 1);
        out.insert(out.end(), text->begin(), text->end());
    }
    return out;
}

std::optional<Answer> DecodeAnswer(std::span<const uint8_t> bytes)
{
    if (bytes.size() > MAX_QUERY)
        return std::nullopt;
    Reader r{bytes};
    if (r.Get(4) != ANSWER_MAGIC || r.Get(1) != VERSION || r.Get(1) != KIND_ANSWER)
        return std::nullopt;
    Answer a;
    a.nonce = static_cast<uint32_t>(r.Get(4));
    a.info.hostId = static_cast<uint32_t>(r.Get(4));
    a.info.gamePort = static_cast<uint16_t>(r.Get(2));
    a.info.networkId = r.Get(8);
    a.info.players = static_cast<uint8_t>(r.Get(1));
    a.info.maxPlayers = static_cast<uint8_t>(r.Get(1));
    a.info.name = r.Text();
    a.info.mode = r.Text();
    a.info.map = r.Text();
    // Unlike a query, an answer must end exactly at its last text, so trailing bytes reject it.
    if (!r.ok || r.at != bytes.size() || a.info.gamePort == 0 || a.info.maxPlayers == 0 ||
        a.info.players > a.info.maxPlayers)
        return std::nullopt;
    return a;
}
} // namespace Engine::Net::Lan

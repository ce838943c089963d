#pragma once
// The matchmaker target's input: a script of requests, one operation byte each followed by
// its operands. Shared by the target and the seed generator.
//
//   CREATE      address index (1 byte), name (length byte + bytes), size (1 signed byte),
//               listed (1 byte), port (2 bytes, little-endian)
//   LIST        page (1 signed byte), page size (1 byte)
//   JOIN        match
//   SET_LISTED  match, token, listed (1 byte)
//   DESTROY     match, token
//   DROP        match, node id (2 bytes, little-endian), token
//   REFRESH     match, token
//   WAIT        seconds (1 byte) on the service's clock
//   SWEEP       -
//
// match: one byte; below MATCH_TEXT it picks a match the script created (modulo their
// count), else a network id as the path carries it: length byte + text, parsed as the
// service's routes parse it.
// token: one byte, a TokenKind; TOKEN_TEXT is followed by length byte + bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Fuzz::MatchScript
{
enum Op : uint8_t
{
    CREATE,
    LIST,
    JOIN,
    SET_LISTED,
    DESTROY,
    DROP,
    REFRESH,
    WAIT,
    SWEEP,
    OP_COUNT
};

enum TokenKind : uint8_t
{
    TOKEN_HOST,       // the match's host token
    TOKEN_LAST_GUEST, // the token of the match's last guest that joined
    TOKEN_TEXT,       // any bytes
    TOKEN_OTHER_HOST, // the host token of another match the script created
    TOKEN_KIND_COUNT
};

inline constexpr uint8_t MATCH_TEXT = 0xF0;
inline constexpr const char* ADDRESSES[] = {"203.0.113.7", "198.51.100.2", "2001:db8::5", "10.0.0.1"};

// Writes scripts (the seed generator).
class Writer
{
public:
    Writer& Byte(uint8_t b)
    {
        m_Bytes.push_back(b);
        return *this;
    }
    Writer& U16(uint16_t v) { return Byte(static_cast<uint8_t>(v)).Byte(static_cast<uint8_t>(v >> 8)); }
    Writer& Text(const std::string& s)
    {
        Byte(static_cast<uint8_t>(s.size()));
        m_Bytes.insert(m_Bytes.end(), s.begin(),
                       s.begin() + static_cast<long>(std::min<size_t>(s.size(), 255)));
        return *this;
    }
    Writer& Create(uint8_t address, const std::string& name, int8_t size, bool listed, uint16_t port)
    {
        return Byte(CREATE).Byte(address).Text(name).Byte(static_cast<uint8_t>(size)).Byte(listed).U16(port);
    }
    Writer& List(int8_t page, uint8_t size) { return Byte(LIST).Byte(static_cast<uint8_t>(page)).Byte(size); }
    Writer& Match(uint8_t index) { return Byte(index); }
    Writer& MatchText(const std::string& id) { return Byte(MATCH_TEXT).Text(id); }
    Writer& Token(TokenKind kind) { return Byte(kind); }
    Writer& TokenText(const std::string& token) { return Byte(TOKEN_TEXT).Text(token); }

    const std::vector<uint8_t>& bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads scripts; past the end every read answers zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool atEnd() const { return m_At >= m_Size; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    uint16_t U16()
    {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    std::string Text()
    {
        size_t length = Byte();
        length = std::min(length, m_Size - std::min(m_At, m_Size));
        std::string s(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return s;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};
} // namespace Engine::Fuzz::MatchScript

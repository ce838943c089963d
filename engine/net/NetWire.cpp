/*
 * Implements both ends of the byte format: the writer appends to a growing buffer, and the reader
 * walks a span with a position and a sticky failure flag. Multi-byte values are assembled by
 * shifts, lowest byte first, so the result doesn't depend on the machine's byte order. Reads are
 * bounds-checked through Need, directly or by way of another read, and after one failure later
 * reads yield defaults without moving the position.
 */
#include "net/NetReader.h"
#include "net/NetWriter.h"

#include <cstring>

namespace Engine::Net
{
// 300 is written as AC 02: the low seven bits 2C with the continuation bit set, then 300 >> 7 = 2.
// Values below 128 take one byte.
void NetWriter::WritePackedUInt32(uint32_t value)
{
    while (value >= 0x80)
    {
        m_Buffer.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_Buffer.push_back(static_cast<uint8_t>(value));
}

void NetWriter::WriteInt32(int32_t value)
{
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_Buffer.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void NetWriter::WriteUInt64(uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        m_Buffer.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void NetWriter::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteInt32(static_cast<int32_t>(bits));
}

void NetWriter::WriteString(std::string_view value)
{
    WritePackedUInt32(static_cast<uint32_t>(value.size()));
    m_Buffer.insert(m_Buffer.end(), value.begin(), value.end());
}

void NetWriter::WriteBytes(std::span<const uint8_t> bytes)
{
    m_Buffer.insert(m_Buffer.end(), bytes.begin(), bytes.end());
}

bool NetReader::Need(size_t count)
{
    // Comparing with the bytes left, rather than adding count to the position, can't overflow for
    // a huge count.
    if (m_Failed || m_Bytes.size() - m_Position < count)
    {
        m_Failed = true;
        return false;
    }
    return true;
}

uint8_t NetReader::ReadByte()
{
    if (!Need(1))
        return 0;
    return m_Bytes[m_Position++];
}

uint32_t NetReader::ReadPackedUInt32()
{
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i)
    {
        if (!Need(1))
            return 0;
        uint8_t b = m_Bytes[m_Position++];
        // The fifth byte carries only the top four bits.
        if (i == 4 && (b & 0xF0) != 0)
        {
            m_Failed = true;
            return 0;
        }
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0)
            return value;
    }
    m_Failed = true;
    return 0;
}

int32_t NetReader::ReadInt32()
{
    if (!Need(4))
        return 0;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(m_Bytes[m_Position++]) << (8 * i);
    return static_cast<int32_t>(u);
}

uint64_t NetReader::ReadUInt64()
{
    if (!Need(8))
        return 0;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<uint64_t>(m_Bytes[m_Position++]) << (8 * i);
    return u;
}

float NetReader::ReadFloat()
{
    uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float value;
    std::memcpy(&value, &bits, 4);
    return m_Failed ? 0.0f : value;
}

bool NetReader::ReadBool()
{
    uint8_t b = ReadByte();
    if (b > 1)
    {
        m_Failed = true;
        return false;
    }
    return b == 1;
}

std::string NetReader::ReadString(uint32_t maxBytes)
{
    uint32_t length = ReadPackedUInt32();
    // The length is checked against the limit and the bytes present before the string is
    // allocated.
    if (m_Failed || length > maxBytes || !Need(length))
    {
        m_Failed = true;
        return {};
    }
    std::string value(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), length);
    m_Position += length;
    return value;
}

// The block shares the parent's bytes but has its own position and failure flag. A bad read inside
// it doesn't fail the parent, so callers check the block itself.
NetReader NetReader::ReadBlock(uint32_t count)
{
    if (!Need(count))
    {
        NetReader empty;
        empty.m_Failed = true;
        return empty;
    }
    NetReader block(m_Bytes.subspan(m_Position, count));
    m_Position += count;
    return block;
}

uint32_t NetReader::ReadCount(uint32_t maxCount, uint32_t minElementBytes)
{
    uint32_t count = ReadPackedUInt32();
    // The product is taken in 64 bits so it can't wrap. With 100 bytes left, a count of 30
    // elements of at least 4 bytes needs 120 and fails before a caller sizes an array by it.
    if (m_Failed || count > maxCount || static_cast<uint64_t>(count) * minElementBytes > remaining())
    {
        m_Failed = true;
        return 0;
    }
    return count;
}
} // namespace Engine::Net

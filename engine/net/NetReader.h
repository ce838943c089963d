#pragma once
// Reads the wire forms of NetWriter from untrusted bytes. It never reads past the
// end: a read that does not fit, a bad boolean or an over-long varint sets the
// failed flag and returns a default; callers check ok() once at the end.
#include <cstdint>
#include <span>
#include <string>

namespace Engine::Net
{
namespace Limits
{
inline constexpr uint32_t MAX_STRING_BYTES = 16 * 1024;
inline constexpr uint32_t MAX_ARRAY_COUNT = 4096;
} // namespace Limits

class NetReader
{
public:
    NetReader() = default;
    explicit NetReader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    uint8_t ReadByte();
    uint32_t ReadPackedUInt32();
    int32_t ReadPackedInt32() { return static_cast<int32_t>(ReadPackedUInt32()); }
    int32_t ReadInt32();
    uint64_t ReadUInt64();
    float ReadFloat();
    bool ReadBool(); // only 0 or 1 are booleans
    std::string ReadString(uint32_t maxBytes = Limits::MAX_STRING_BYTES);
    // A sub-reader over the next `count` bytes, which this reader skips.
    NetReader ReadBlock(uint32_t count);
    // An element count for an array whose elements take at least minElementBytes each.
    uint32_t ReadCount(uint32_t maxCount = Limits::MAX_ARRAY_COUNT, uint32_t minElementBytes = 1);

    bool ok() const { return !m_Failed; }
    bool failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    size_t position() const { return m_Position; }
    size_t remaining() const { return m_Failed ? 0 : m_Bytes.size() - m_Position; }
    bool atEnd() const { return m_Position == m_Bytes.size(); }
    // True when every byte was consumed and no read failed.
    bool finishedCleanly() const { return ok() && atEnd(); }

private:
    bool Need(size_t count);

    std::span<const uint8_t> m_Bytes;
    size_t m_Position = 0;
    bool m_Failed = false;
};
} // namespace Engine::Net

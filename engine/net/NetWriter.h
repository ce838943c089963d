#pragma once
// Builds a message in the wire forms every device shares: packed unsigned 32-bit
// integers, 4-byte floats, 1-byte booleans, vectors as floats, length-prefixed strings.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Engine::Net
{
class NetWriter
{
public:
    void WriteByte(uint8_t value) { m_Buffer.push_back(value); }
    // Packed: 7 bits per byte, low bits first, at most 5 bytes.
    void WritePackedUInt32(uint32_t value);
    // A negative value travels as its 32-bit two's-complement pattern.
    void WritePackedInt32(int32_t value) { WritePackedUInt32(static_cast<uint32_t>(value)); }
    void WriteInt32(int32_t value); // 4 bytes, little-endian (enumerations)
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteString(std::string_view value); // packed length, then the bytes
    void WriteBytes(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& buffer() const { return m_Buffer; }
    std::vector<uint8_t>& buffer() { return m_Buffer; }
    std::span<const uint8_t> span() const { return m_Buffer; }
    size_t size() const { return m_Buffer.size(); }
    void Clear() { m_Buffer.clear(); }

private:
    std::vector<uint8_t> m_Buffer;
};
} // namespace Engine::Net

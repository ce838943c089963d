/*
 * Adapts the chunked encryptor and decryptor to standard streams through 4096-byte stream buffers.
 * Written characters gather in the output buffer until it fills, is flushed or is closed, and
 * Drain then passes them to the encryptor. Reading works the other way, with underflow refilling
 * the buffer from the decryptor.
 */
#include "crypto/AesCbcStreams.h"

namespace Engine::Crypto
{
AesCbcOutputStream::Buffer::Buffer(std::ostream& sink, ByteView key, ByteView iv, Padding padding)
    : m_Encryptor(sink, key, iv, padding)
{
    setp(m_Data, m_Data + sizeof m_Data);
}

void AesCbcOutputStream::Buffer::Drain()
{
    size_t n = static_cast<size_t>(pptr() - pbase());
    if (n > 0)
        m_Encryptor.Write(ByteView(reinterpret_cast<const uint8_t*>(pbase()), n));
    setp(m_Data, m_Data + sizeof m_Data);
}

AesCbcOutputStream::Buffer::int_type AesCbcOutputStream::Buffer::overflow(int_type ch)
{
    Drain();
    // ch is the character that found no room; after Drain the buffer is empty, so storing it fits.
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int AesCbcOutputStream::Buffer::sync()
{
    // A flush hands over the buffered text, but a partial block stays inside the cipher until
    // Close.
    Drain();
    return 0;
}

AesCbcOutputStream::AesCbcOutputStream(std::ostream& sink, ByteView key, ByteView iv, Padding padding)
    : std::ostream(nullptr), m_Buffer(sink, key, iv, padding)
{
    // The base is built without a buffer because m_Buffer does not exist yet, which sets badbit.
    // rdbuf clears it, so it must precede exceptions, which would otherwise throw at once.
    rdbuf(&m_Buffer);
    // Let cipher and sink errors reach the caller instead of only setting badbit.
    exceptions(std::ios::badbit);
}

AesCbcOutputStream::~AesCbcOutputStream() = default;

void AesCbcOutputStream::Close()
{
    // Buffered text must reach the cipher before its final block. A second Close throws
    // InvalidOperationError.
    m_Buffer.Drain();
    m_Buffer.m_Encryptor.Finish();
}

AesCbcInputStream::Buffer::Buffer(std::istream& source, ByteView key, ByteView iv, Padding padding)
    : m_Decryptor(source, key, iv, padding)
{
    setg(m_Data, m_Data, m_Data);
}

AesCbcInputStream::Buffer::int_type AesCbcInputStream::Buffer::underflow()
{
    size_t n = m_Decryptor.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(m_Data), sizeof m_Data));
    setg(m_Data, m_Data, m_Data + n);
    // to_int_type maps a 0xFF byte to 255, which keeps it distinct from eof.
    return n == 0 ? traits_type::eof() : traits_type::to_int_type(m_Data[0]);
}

AesCbcInputStream::AesCbcInputStream(std::istream& source, ByteView key, ByteView iv, Padding padding)
    : std::istream(nullptr), m_Buffer(source, key, iv, padding)
{
    rdbuf(&m_Buffer);
    exceptions(std::ios::badbit);
}

AesCbcInputStream::~AesCbcInputStream() = default;
} // namespace Engine::Crypto

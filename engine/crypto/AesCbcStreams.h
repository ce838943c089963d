#pragma once
// Standard-stream faces of the AES-256-CBC encryptor and decryptor, for text writers
// and readers ("out << json", "std::getline(in, line)").
#include "crypto/AesCbc.h"

#include <istream>
#include <ostream>
#include <streambuf>

namespace Engine::Crypto
{
// Everything written is enciphered into `sink`. Close() writes the final padded block;
// an unclosed stream leaves the sink short (so a half-written file never looks whole).
class AesCbcOutputStream : public std::ostream
{
public:
    AesCbcOutputStream(std::ostream& sink, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
    ~AesCbcOutputStream() override;
    // Throws CryptoError when the sink failed or, without padding, the data is not whole blocks.
    void Close();

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(std::ostream& sink, ByteView key, ByteView iv, Padding padding);
        void Drain();
        AesCbcEncryptor m_Encryptor;

    protected:
        int_type overflow(int_type ch) override;
        int sync() override;

    private:
        char m_Data[4096];
    };
    Buffer m_Buffer;
};

// Reads the plain text of an enciphered `source`. A wrong key or damaged data surfaces as
// CryptoError from the read that reaches the end (the stream is set to throw on badbit).
class AesCbcInputStream : public std::istream
{
public:
    AesCbcInputStream(std::istream& source, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
    ~AesCbcInputStream() override;

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(std::istream& source, ByteView key, ByteView iv, Padding padding);

    protected:
        int_type underflow() override;

    private:
        AesCbcDecryptor m_Decryptor;
        char m_Data[4096];
    };
    Buffer m_Buffer;
};
} // namespace Engine::Crypto

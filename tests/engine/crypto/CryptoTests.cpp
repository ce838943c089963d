/*
 * Checks key derivation, AES-256 in CBC mode and random bytes against published vectors, round
 * trips and damaged input. The one-shot encrypt function serves as the yardstick for the streaming
 * encryptor and the standard-stream wrapper, which must give the same bytes for the same key and
 * vector. Streamed output is complete only after Finish or Close, which writes the last padded
 * block. Wrong arguments raise ArgumentError, while bad data and failing streams raise
 * CryptoError.
 */
#include "core/Errors.h"
#include "crypto/AesCbc.h"
#include "crypto/AesCbcStreams.h"
#include "crypto/CryptoError.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Engine::Crypto;

namespace
{
// Reads two digits per byte, so "0c60" gives 0x0c, 0x60. An odd last digit is dropped without
// notice.
Bytes Hex(std::string_view hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string ToHex(ByteView bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes)
    {
        // High half first, so 0x0c becomes "0c" and keeps its leading zero.
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Gives 7, 38, 69 and so on, modulo 256. As 31 is odd, the bytes repeat only after 256, so a lost
// or swapped neighbouring block shows up in a comparison.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 31 + 7);
    return b;
}

// 32 bytes, the key size of AES-256. The vector test depends on this key and IV, so they can't be
// changed freely.
const Bytes KEY = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes IV = Hex("000102030405060708090a0b0c0d0e0f");
} // namespace

TEST(Pbkdf2HmacSha1, MatchesRfc6070Vectors)
{
    using namespace std::string_literals;
    struct Case
    {
        // Held as std::string so that the case with a zero byte inside keeps what follows it; a
        // plain C string would end at "pass".
        std::string password, salt;
        int iterations;
        // SHA-1 yields 20 bytes, so 25 needs a second derived block cut to 5 bytes, and 16 cuts
        // the first one short.
        size_t length;
        const char* expected;
    };
    // The 16,777,216-iteration vector is left out: far too slow for a unit test.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.password + " / " + std::to_string(c.iterations));
        EXPECT_EQ(ToHex(Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, c.length)),
                  c.expected);
    }
}

TEST(Pbkdf2HmacSha1, RejectsBadArguments)
{
    EXPECT_THROW(Pbkdf2HmacSha1(AsBytes("p"), AsBytes("s"), 0, 32), Engine::ArgumentError);
    EXPECT_THROW(Pbkdf2HmacSha1(AsBytes("p"), AsBytes("s"), 1, 0), Engine::ArgumentError);
    // An empty password is legal (a device id could in principle be empty).
    EXPECT_EQ(Pbkdf2HmacSha1({}, AsBytes("salt"), 10, 32).size(), 32u);
}

TEST(AesCbc, MatchesNistCbcAes256Vectors)
{
    const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172a"
                            "ae2d8a571e03ac9c9eb76fac45af8e51"
                            "30c81c46a35ce411e5fbc1191a0a52ef"
                            "f69f2445df4f9b17ad2b417be66c3710");
    const std::string cipherHex = "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                  "9cfc4e967edb808d679f777bc6702c7d"
                                  "39f23369a9d9bacfa530e26304231461"
                                  "b2eb05e2c39be9fcda6c19078c6a9d1b";
    // With padding off, four blocks in give exactly four out, as the vectors list them; PKCS#7
    // would add a fifth.
    EXPECT_EQ(ToHex(AesCbcEncrypt(plain, KEY, IV, Padding::None)), cipherHex);
    EXPECT_EQ(AesCbcDecrypt(Hex(cipherHex), KEY, IV, Padding::None), plain);
}

TEST(AesCbc, Pkcs7RoundTripsEveryLength)
{
    // Lengths on both sides of the 16-byte block edge. For example, 15 gives 16 bytes of cipher,
    // 16 gives 32 and 1000 gives 1008.
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 1000u})
    {
        SCOPED_TRACE(length);
        Bytes plain = Pattern(length);
        Bytes cipher = AesCbcEncrypt(plain, KEY, IV);
        // PKCS#7 always adds 1..16 bytes, so even empty input gives one block.
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16);
        EXPECT_EQ(AesCbcDecrypt(cipher, KEY, IV), plain);
    }
}

TEST(AesCbc, StreamsInSmallPiecesGiveTheSameBytesAsOneShot)
{
    Bytes plain = Pattern(70000); // spans several internal chunks
    std::ostringstream out(std::ios::binary);
    AesCbcEncryptor encryptor(out, KEY, IV);
    // Pieces grow from 1 to 97 bytes and start again at 1, so they cut blocks at many offsets. The
    // offset moves by the old step before the step changes, and min trims the last piece to what
    // is left.
    for (size_t offset = 0, step = 1; offset < plain.size(); offset += step, step = step % 97 + 1)
        encryptor.Write(ByteView(plain).subspan(offset, std::min(step, plain.size() - offset)));
    // Must come before the output is read, or the last padded block is missing from it.
    encryptor.Finish();
    std::string cipher = out.str();
    EXPECT_EQ(Bytes(cipher.begin(), cipher.end()), AesCbcEncrypt(plain, KEY, IV));

    std::istringstream in(cipher, std::ios::binary);
    AesCbcDecryptor decryptor(in, KEY, IV);
    Bytes back;
    // 13 does not divide 16, so reads straddle block edges and the decryptor must carry the rest
    // over.
    uint8_t small[13];
    while (size_t n = decryptor.Read(small))
        back.insert(back.end(), small, small + n);
    EXPECT_TRUE(decryptor.atEnd());
    EXPECT_EQ(back, plain);
}

TEST(AesCbc, DamagedOrForeignDataIsAnErrorNotGarbage)
{
    const std::string text = R"({"currency":120,"playerName":"Player"})";
    const Bytes plain(text.begin(), text.end());
    const Bytes cipher = AesCbcEncrypt(plain, KEY, IV);
    Bytes otherKey = KEY;
    otherKey[0] ^= 1;
    Bytes flippedLast = cipher;
    flippedLast.back() ^= 0x55;
    struct Case
    {
        const char* what;
        Bytes data;
        Bytes key;
    };
    // The text is 38 bytes, its cipher 48. Without the last block the plaintext would end at byte
    // 32, the "l" of "Player"; that is 108, no valid padding length. Cut by one byte, the data is
    // no longer whole blocks, and with no data there is not even the block that empty text would
    // give.
    const Case cases[] = {
        {"wrong key", cipher, otherKey},
        {"last block damaged", flippedLast, KEY},
        {"cut by one byte", Bytes(cipher.begin(), cipher.end() - 1), KEY},
        {"last block missing", Bytes(cipher.begin(), cipher.end() - 16), KEY},
        {"nothing after the vector", Bytes{}, KEY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(AesCbcDecrypt(c.data, c.key, IV), CryptoError);
    }
}

TEST(AesCbc, RejectsWrongKeyAndVectorSizes)
{
    std::ostringstream out;
    try
    {
        // 16 bytes would suit AES-128, but only 32-byte keys are taken here.
        AesCbcEncryptor e(out, Bytes(16), IV);
        FAIL() << "a 16-byte key was accepted";
    }
    catch (const Engine::ArgumentError& e)
    {
        EXPECT_EQ(e.ParamName(), "key");
    }
    std::istringstream in;
    EXPECT_THROW(AesCbcDecryptor(in, KEY, Bytes(8)), Engine::ArgumentError);
}

TEST(AesCbc, FailingOutputStreamIsReported)
{
    // Linux opens this device normally, then fails writes to it as if the disk were full.
    std::ofstream full("/dev/full", std::ios::binary);
    ASSERT_TRUE(full.is_open());
    AesCbcEncryptor encryptor(full, KEY, IV);
    // The stream buffers, so the failure may only surface at the final flush.
    EXPECT_THROW(
        {
            encryptor.Write(Pattern(100000));
            encryptor.Finish();
        },
        CryptoError);
}

TEST(SecureRandomBytes, GivesFreshBytesOfTheAskedLength)
{
    EXPECT_TRUE(SecureRandomBytes(0).empty());
    Bytes a = SecureRandomBytes(16), b = SecureRandomBytes(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b); // 2^-128 chance of a false failure
}

TEST(AesCbcStreams, TextWrittenAndReadThroughStandardStreams)
{
    const std::string text = std::string(5000, 'x') + "\n{\"currency\":120}\nlast line";
    std::ostringstream sink(std::ios::binary);
    {
        AesCbcOutputStream out(sink, KEY, IV);
        // Formatted and raw output are mixed to show that both feed the same cipher stream.
        out << text.substr(0, 100);
        out.write(text.data() + 100, static_cast<std::streamsize>(text.size() - 100));
        out.Close();
    }
    const std::string cipher = sink.str();
    EXPECT_EQ(Bytes(cipher.begin(), cipher.end()), AesCbcEncrypt(AsBytes(text), KEY, IV));

    std::istringstream source(cipher, std::ios::binary);
    AesCbcInputStream in(source, KEY, IV);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    // With no newline after the last line, this read runs into the end of the data and sets eof.
    std::getline(in, third);
    EXPECT_EQ(first, std::string(5000, 'x'));
    EXPECT_EQ(second, "{\"currency\":120}");
    EXPECT_EQ(third, "last line");
    EXPECT_TRUE(in.eof());
}

TEST(AesCbcStreams, UnclosedOutputIsShortAndWrongKeyThrowsFromTheRead)
{
    std::ostringstream sink(std::ios::binary);
    {
        AesCbcOutputStream out(sink, KEY, IV);
        out << std::string(40, 'a');
        out.flush();
    } // never closed: the final block is missing
    // 40 bytes pad to 48, but only two whole blocks, 32 bytes, can be out before the padding is
    // added; flush does not add it.
    EXPECT_LT(sink.str().size(), 48u);

    Bytes cipher = AesCbcEncrypt(AsBytes("{\"a\":1}"), KEY, IV);
    Bytes otherKey = KEY;
    otherKey[31] ^= 0x80;
    std::istringstream source(ToString(cipher), std::ios::binary);
    // Stands outside the EXPECT_THROW, so the wrong key must not be reported until data is read.
    AesCbcInputStream in(source, otherKey, IV);
    // The iterators read the stream buffer directly, so its exception reaches the caller.
    // Extraction through the stream itself would by default catch it and set badbit.
    EXPECT_THROW({ std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()); },
                 CryptoError);
}

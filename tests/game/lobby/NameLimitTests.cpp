// The host keeps every peer's name to the name limit, counting characters, not bytes.
#include "networking/NetworkPlayer.h"

#include <gtest/gtest.h>

using Vostrel::Networking::NetworkPlayer;

TEST(NameLimit, LongNamesAreCutAtACharacterBoundary)
{
    static_assert(NetworkPlayer::NAME_CHARACTER_LIMIT == 16);
    struct Case
    {
        std::string typed, kept;
    };
    const Case cases[] = {
        {"", ""},
        {"Ann", "Ann"},
        {"Sixteen-chars-xx", "Sixteen-chars-xx"},
        {"Seventeen-chars-x", "Seventeen-chars-"},
        // Two-byte letters count once each; none is cut in half.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {std::string(15, 'a') + "\xF0\x9F\x98\x80" + "tail", std::string(15, 'a') + "\xF0\x9F\x98\x80"},
        {std::string(1000, 'x'), std::string(16, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkPlayer::LimitName(c.typed), c.kept) << c.typed.size() << " bytes typed";
}

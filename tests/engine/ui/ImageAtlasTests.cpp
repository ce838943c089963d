// Small images packed into the font texture: where they land, their borders, their reuse.
#include "render/Texture.h"
#include "ui/UIImageAtlas.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

std::shared_ptr<Texture2D> Checker(int width, int height, uint8_t seed)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(seed + x), static_cast<uint8_t>(seed + y * 16), seed, 255});
        }
    return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

// An atlas over a buffer of its own: a 40 x 20 area at (8, 4) of a 64 x 32 texture.
struct OwnAtlas
{
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 32 * 4, 0);
    UIImageAtlas atlas{UIFonts::ImageArea{8, 4, 40, 20, 64, 32, texels.data()}};

    const uint8_t* At(int x, int y) const { return texels.data() + (y * 64 + x) * 4; }
    // The texel under a uv corner, moved inwards by `dx`, `dy` texels.
    const uint8_t* AtUv(float u, float v, int dx = 0, int dy = 0) const
    {
        return At(static_cast<int>(u * 64) + dx, static_cast<int>(v * 32) + dy);
    }
};

TEST(UiImageAtlas, ImagesLandInsideTheAreaWithTheirEdgesRepeatedRound)
{
    OwnAtlas own;
    auto a = Checker(3, 2, 10);
    auto b = Checker(4, 4, 100);
    const auto ua = own.atlas.Place(a);
    const auto ub = own.atlas.Place(b);
    ASSERT_TRUE(ua && ub);
    EXPECT_EQ(own.atlas.Place(a), ua) << "the same image keeps its place";
    for (const glm::vec4& uv : {*ua, *ub})
    {
        EXPECT_GE(uv.x * 64, 9.0f); // inside the area, past its border
        EXPECT_GE(uv.y * 32, 5.0f);
        EXPECT_LE(uv.z * 64, 47.0f);
        EXPECT_LE(uv.w * 32, 23.0f);
    }
    EXPECT_TRUE(ua->z <= ub->x || ub->z <= ua->x || ua->w <= ub->y || ub->w <= ua->y) << "no overlap";
    // The first row of `a` at its top-left, its last texel at the bottom-right.
    EXPECT_EQ(own.AtUv(ua->x, ua->y)[0], 10);
    EXPECT_EQ(own.AtUv(ua->z, ua->w, -1, -1)[0], 12);
    EXPECT_EQ(own.AtUv(ua->z, ua->w, -1, -1)[1], 26);
    // The border repeats the edge texels, corners included.
    EXPECT_EQ(0, std::memcmp(own.AtUv(ua->x, ua->y, -1, -1), own.AtUv(ua->x, ua->y), 4));
    EXPECT_EQ(0, std::memcmp(own.AtUv(ua->z, ua->y), own.AtUv(ua->z, ua->y, -1, 0), 4));
    EXPECT_EQ(0, std::memcmp(own.AtUv(ua->x, ua->w, 0, 0), own.AtUv(ua->x, ua->w, 0, -1), 4));
    // Nothing written outside the area.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool outside = x < 8 || x >= 48 || y < 4 || y >= 24;
            ASSERT_TRUE(!outside || own.At(x, y)[3] == 0) << x << "," << y;
        }
}

TEST(UiImageAtlas, ChangedPixelsAreCopiedAgainAndTheVersionMoves)
{
    OwnAtlas own;
    auto a = Checker(2, 2, 10);
    const auto uv = own.atlas.Place(a);
    ASSERT_TRUE(uv);
    const uint32_t before = own.atlas.version();
    own.atlas.Place(a);
    EXPECT_EQ(own.atlas.version(), before) << "unchanged images are not copied again";
    a->SetPixels(std::vector<uint8_t>(16, 200));
    EXPECT_EQ(own.atlas.Place(a), uv);
    EXPECT_GT(own.atlas.version(), before);
    EXPECT_EQ(own.AtUv(uv->x, uv->y)[0], 200);
}

TEST(UiImageAtlas, WhatDoesNotFitIsRefusedUntilAPlaceIsFreed)
{
    OwnAtlas own;
    auto big = Checker(UIImageAtlas::kMaxSide + 1, 1, 0);
    EXPECT_FALSE(own.atlas.Place(big)) << "larger than any image the atlas takes";
    EXPECT_FALSE(own.atlas.Place(std::make_shared<RenderTexture>(RenderTextureFormat{4, 4, 0, 1})));
    EXPECT_FALSE(own.atlas.Place(Checker(39, 2, 0))) << "wider than the area with its border";
    auto first = Checker(16, 16, 1);
    auto second = Checker(16, 16, 2);
    ASSERT_TRUE(own.atlas.Place(first));
    ASSERT_TRUE(own.atlas.Place(second));
    auto third = Checker(16, 16, 3);
    EXPECT_FALSE(own.atlas.Place(third)) << "the area is full";
    const auto firstPlace = own.atlas.Place(first);
    first.reset();
    const auto thirdPlace = own.atlas.Place(third);
    ASSERT_TRUE(thirdPlace) << "takes the place of the image that is gone";
    EXPECT_EQ(thirdPlace, firstPlace);
    EXPECT_EQ(own.AtUv(thirdPlace->x, thirdPlace->y)[0], 3);
}

} // namespace

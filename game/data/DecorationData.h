#pragma once
// Ownership of one decoration: the decoration itself, the colours bought, the colour worn.
#include "core/Fields.h"

#include <vector>

namespace Vostrel::Data
{
struct DecorationData
{
    bool unlocked = false;
    std::vector<int> availableColours; // colour indices, no duplicates, in the order acquired
    int selectedColourIndex = 0;

    static void Reflect(Engine::Fields<DecorationData>& f)
    {
        f.Field("unlocked", &DecorationData::unlocked)
            .Field("availableColours", &DecorationData::availableColours)
            .Field("selectedColourIndex", &DecorationData::selectedColourIndex);
    }
};
} // namespace Vostrel::Data

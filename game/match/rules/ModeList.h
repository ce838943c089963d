#pragma once
// The multiplayer modes; every device carries the same list in the same order.
#include "match/rules/ModeDetails.h"
#include "scene/Asset.h"

#include <vector>

namespace Vostrel::Rules
{
class ModeList : public Engine::Asset
{
public:
    static void Reflect(Engine::Fields<ModeList>& f) { f.Field("m_Modes", &ModeList::m_Modes); }

    // An index outside the list is a caller error.
    const ModeDetails& operator[](int index) const;
    int Count() const { return static_cast<int>(m_Modes.size()); }

private:
    std::vector<ModeDetails> m_Modes;
};
} // namespace Vostrel::Rules

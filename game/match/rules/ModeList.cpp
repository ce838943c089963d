/*
 * Gives checked access to the modes, turning a bad index into an error that names the asset and
 * its size.
 */
#include "match/rules/ModeList.h"

#include "core/Errors.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Rules
{
ENGINE_REGISTER_ASSET(Vostrel::Rules::ModeList, "ModeList");

const ModeDetails& ModeList::operator[](int index) const
{
    // Tested while still signed, since a negative index would become a huge size_t.
    if (index < 0 || index >= Count())
        throw Engine::IndexError("[rules] mode index " + std::to_string(index) + " is outside " + path() +
                                 " (" + std::to_string(m_Modes.size()) + " modes)");
    return m_Modes[static_cast<size_t>(index)];
}
} // namespace Vostrel::Rules

#include "match/rules/DeathNotePhrases.h"

#include "core/Random.h"
#include "match/utilities/StringBuilding.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Rules
{
ENGINE_REGISTER_ASSET(Vostrel::Rules::_deathNotePhrases, "_deathNotePhrases");

namespace
{
const std::string DESTROYER = "[destroyer]";
const std::string VICTIM = "[victim]";

// Every placeholder filled in one pass over the pattern, so a player's name is never scanned
// again: a destroyer called "[victim]" is shown as typed, not as the victim's name.
std::string Fill(const std::string& pattern, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string line;
    for (size_t at = 0; at < pattern.size();)
    {
        bool replaced = false;
        for (const auto& [placeholder, value] : values)
            if (pattern.compare(at, placeholder.size(), placeholder) == 0)
            {
                line += value;
                at += placeholder.size();
                replaced = true;
                break;
            }
        if (!replaced)
            line += pattern[at++];
    }
    return line;
}

std::string Pick(const std::vector<std::string>& phrases, const char* fallback)
{
    if (phrases.empty())
        return fallback;
    return phrases[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(phrases.size())))];
}
} // namespace

std::string _deathNotePhrases::_getRandomDeathPhraseSyntax() const
{
    return Pick(m_DestroyPhrases, "[destroyer] destroyed [victim]");
}

std::string _deathNotePhrases::_getRandomKamikazePhraseSyntax() const
{
    return Pick(m_KamikazePhrases, "[victim] committed kamikaze");
}

std::string _deathNotePhrases::_getRandomDeathPhrase(const std::string& _destroyerName,
                                                     const Engine::Color& _destroyerColor,
                                                     const std::string& _victimName,
                                                     const Engine::Color& _victimColor) const
{
    using Utilities::StringBuilding::GetColorisedPlayerName;
    return Fill(_getRandomDeathPhraseSyntax(), {{DESTROYER, GetColorisedPlayerName(_destroyerName, _destroyerColor)},
                                                {VICTIM, GetColorisedPlayerName(_victimName, _victimColor)}});
}

std::string _deathNotePhrases::_getRandomKamikazePhrase(const std::string& _victimName,
                                                        const Engine::Color& _victimColor) const
{
    return Fill(_getRandomKamikazePhraseSyntax(),
                {{VICTIM, Utilities::StringBuilding::GetColorisedPlayerName(_victimName, _victimColor)}});
}
} // namespace Vostrel::Rules

/*
 * Builds a kill announcement by drawing one authored pattern at random and putting coloured player
 * names where its placeholders stand. Both public calls follow the same path: Pick chooses the
 * pattern, then ReplaceAll runs once for each placeholder the announcement supports. Nothing is
 * remembered between calls, so the same phrase can come up twice in a row.
 */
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

// A placeholder may occur several times or not at all: each occurrence is replaced, and text
// without one comes back unchanged. The placeholder must not be empty, because find would match it
// at every position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& placeholder, const std::string& value)
{
    // Scanning on past each insertion: a name containing a placeholder is not expanded again.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
    return text;
}

std::string Pick(const std::vector<std::string>& phrases, const char* fallback)
{
    // A list with no phrases still gives a usable line, and the draw below needs at least one
    // entry.
    if (phrases.empty())
        return fallback;
    // The size serves as an exclusive upper bound: three phrases give index 0, 1 or 2.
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
    std::string line = ReplaceAll(_getRandomDeathPhraseSyntax(), DESTROYER,
                                  GetColorisedPlayerName(_destroyerName, _destroyerColor));
    return ReplaceAll(line, VICTIM, GetColorisedPlayerName(_victimName, _victimColor));
}

std::string _deathNotePhrases::_getRandomKamikazePhrase(const std::string& _victimName,
                                                        const Engine::Color& _victimColor) const
{
    // Just the victim is filled in, so a "[destroyer]" in a kamikaze pattern would stay in the
    // text as written.
    return ReplaceAll(_getRandomKamikazePhraseSyntax(), VICTIM,
                      Utilities::StringBuilding::GetColorisedPlayerName(_victimName, _victimColor));
}
} // namespace Vostrel::Rules

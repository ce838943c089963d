/*
 * Keeps two authored phrase lists and turns a random entry into finished announcement text. Kills
 * with a destroyer and kamikaze deaths have separate lists and separate calls, since the second
 * kind has one name to insert. The calls are const and leave the lists alone.
 */
#pragma once
// The authored kill announcement patterns, with "[destroyer]" and "[victim]" placeholders.
#include "core/Color.h"
#include "core/Fields.h"
#include "scene/Asset.h"

#include <string>
#include <vector>

namespace Vostrel::Rules
{
class _deathNotePhrases : public Engine::Asset
{
public:
    std::vector<std::string> m_DestroyPhrases;
    std::vector<std::string> m_KamikazePhrases;

    static void Reflect(Engine::Fields<_deathNotePhrases>& f)
    {
        f.Field("m_DestroyPhrases", &_deathNotePhrases::m_DestroyPhrases)
            .Field("m_KamikazePhrases", &_deathNotePhrases::m_KamikazePhrases);
    }

    std::string _getRandomDeathPhrase(const std::string& _destroyerName, const Engine::Color& _destroyerColor,
                                      const std::string& _victimName,
                                      const Engine::Color& _victimColor) const;
    std::string _getRandomKamikazePhrase(const std::string& _victimName,
                                         const Engine::Color& _victimColor) const;

private:
    // These two return the pattern with its placeholders still in it; the public calls insert the
    // names.
    std::string _getRandomDeathPhraseSyntax() const;
    std::string _getRandomKamikazePhraseSyntax() const;
};
} // namespace Vostrel::Rules

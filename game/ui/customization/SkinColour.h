#pragma once
// One swatch of the colour picker, tinted with its material's colour and locked while the
// colour is not the player's.
#include "core/Fields.h"
#include "render/Material.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace Vostrel::UI
{
class SkinColourSelector;

class SkinColour : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Button> m_Preview;
    Engine::Ref<Engine::UI::Button> m_Locked;
    Engine::Ref<Engine::UI::Image> m_ColourSwatch;
    int m_Index = -1;
    Engine::Ref<SkinColourSelector> m_ColourSelector;

    static void Reflect(Engine::Fields<SkinColour>& f)
    {
        f.Field("m_Preview", &SkinColour::m_Preview)
            .Field("m_Locked", &SkinColour::m_Locked)
            .Field("m_ColourSwatch", &SkinColour::m_ColourSwatch);
    }

    void SetupColourSelect(SkinColourSelector& selector, int colourIndex);
    void SetupSkinColour(const Engine::Material* material);
    void SetUnlockedStatus(bool unlocked);
    void GotoRoulette();
    void ApplySkinToPreview();
};
} // namespace Vostrel::UI

#pragma once
// The colour picker for the decoration on the preview: one swatch per colour, owned ones
// pressable, locked ones leading to the prize screen.
#include "core/Fields.h"
#include "data/RouletteModal.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Vostrel::UI
{
class TankSelector;

class SkinColourSelector : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> m_ColourSelectButton; // template; root carries a SkinColour
    Engine::Ref<TankSelector> m_CustomizationScreen;
    Engine::Ref<RouletteModal> m_RouletteModal;
    Engine::Ref<Engine::GameObject> m_ContentChild;

    static void Reflect(Engine::Fields<SkinColourSelector>& f);

    // Hides the picker when the previewed decoration has no colours (or there is none).
    void RefreshAvailableColours();
    void Clear();
    void OpenRoulette(int skinColourIndex);
    void ChangeColourIndex(int newIndex);

protected:
    void OnEnable() override { RefreshAvailableColours(); }
    void OnDisable() override { Clear(); }

private:
    Engine::Transform& content() const;
};
} // namespace Vostrel::UI

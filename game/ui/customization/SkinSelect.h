#pragma once
// The decoration picker: one row per decoration of the library, owned ones pressable, with the
// prize-roll button shown while some colour can still be won.
#include "core/Fields.h"
#include "data/RouletteModal.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Modal.h"

namespace Vostrel::UI
{
class Skin;
class TankSelector;

class SkinSelect : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> m_SkinTemplate; // root carries a Skin
    Engine::Ref<RouletteModal> m_RouletteModal;
    Engine::Ref<Modal> m_SelectionModal;
    Engine::Ref<Engine::UI::Button> m_RouletteButton;
    Engine::Ref<TankSelector> m_Customization;
    Engine::Ref<Engine::GameObject> m_ContentChild; // parent of the rows; the picker itself when unset

    static void Reflect(Engine::Fields<SkinSelect>& f);

    void RegenerateItems();
    void Clear();
    TankSelector* customization() const { return m_Customization.Get(); }
    Modal* selectionModal() const { return m_SelectionModal.Get(); }
    RouletteModal* rouletteModal() const { return m_RouletteModal.Get(); }

protected:
    void OnEnable() override { RegenerateItems(); }
    void OnDisable() override { Clear(); }

private:
    Engine::Transform& content() const;
};
} // namespace Vostrel::UI

#pragma once
// One row of the decoration picker: its preview (or its name when it has none) to press, and
// a lock over it while the decoration is not the player's.
#include "core/Fields.h"
#include "data/TankDecorationDefinition.h"
#include "render/Texture.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Text.h"

#include <memory>
#include <string>

namespace Vostrel::UI
{
class SkinSelect;

class Skin : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Button> m_Preview;
    Engine::Ref<Engine::UI::Button> m_Locked;
    Engine::Ref<Engine::UI::Text> m_NameText;
    std::string m_SrExplanationPrompt = "Enter the Shooting Range to unlock a decoration.";
    Engine::Ref<SkinSelect> m_SkinSelect;
    int m_Index = -1;

    static void Reflect(Engine::Fields<Skin>& f);

    void SetupSkinSelect(SkinSelect& select);
    void SetupSkin(int index, const Data::TankDecorationDefinition& decoration);
    void SetPreview(std::shared_ptr<Engine::Texture> sprite);
    void SetNameText(const std::string& name);
    void SetUnlockedStatus(bool unlocked);
    void SelectLockedSkin();
    void ApplySkinToPreview();
};
} // namespace Vostrel::UI

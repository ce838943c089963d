#pragma once
// The single-player panel: pages through the levels, shows each level's medals, keeps levels
// locked until the player holds enough medals, and starts the chosen level.
#include "core/Color.h"
#include "core/ColorFields.h"
#include "render/TextureFields.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Select.h"
#include "ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace Vostrel::Map
{
class SinglePlayerMapList;
class SinglePlayerMapDetails;
} // namespace Vostrel::Map

namespace Vostrel::UI
{
class LevelSelect : public Select
{
public:
    static inline const std::string LOCKED_NAME = "LOCKED";
    static inline const std::string LOCKED_DESCRIPTION = "This level is locked - earn {0} medals to unlock.";
    static inline const std::string LOCK_EXPLANATION = "Get more medals to unlock this level.";

    Engine::Ref<Map::SinglePlayerMapList> m_MapList;
    std::shared_ptr<Engine::Texture> m_NullImage;
    Engine::Ref<Engine::UI::Image> m_BgImage;
    Engine::Color m_SnowBgColour = Engine::Color(0.78f, 0.88f, 1.0f, 1);
    Engine::Color m_DesertBgColour = Engine::Color(1.0f, 0.86f, 0.62f, 1);
    Engine::Ref<Engine::UI::Text> m_LevelName, m_Description, m_MedalCount, m_MedalRequirementText;
    Engine::Ref<Engine::UI::Button> m_StartGame;
    Engine::Ref<Engine::UI::Image> m_MapPreview;
    Engine::Ref<Engine::Transform> m_AchievementsParent;
    Engine::Ref<Engine::GameObject> m_PrimaryAchievedTemplate, m_AchievedTemplate, m_UnachievedTemplate;
    Engine::Ref<Engine::GameObject> m_LockOverlay;
    int m_TotalMedalCount = 0;

    static void Reflect(Engine::Fields<LevelSelect>& f);

    // The first level to open on: the one before the first locked level (the last level itself
    // when it is the first locked one), else the first level without an achieved objective,
    // else the last. Never below 0.
    int GetStartIndex() const;
    bool IsLocked(int index) const;
    const Map::SinglePlayerMapDetails* selectedLevel() const;

    void AssignByIndex() override;
    void OnStartClick();
    void OnBackClick();
    void OnLockClicked();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void SetImage(const Map::SinglePlayerMapDetails& level);
    void ShowLocked(const Map::SinglePlayerMapDetails& level);
    void ShowUnlocked(const Map::SinglePlayerMapDetails& level);
    void ShowMedals(const Map::SinglePlayerMapDetails& level);
    void ClearMedals();
    void ShowNothing();
};
} // namespace Vostrel::UI

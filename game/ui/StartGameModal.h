#pragma once
// The briefing of a single-player game: the level is frozen while it shows; its start button
// lets play begin.
#include "scene/Ref.h"
#include "ui/Modal.h"

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor;
}

namespace Vostrel::UI
{
class StartGameModal : public Modal
{
public:
    Engine::Ref<Rules::SinglePlayer::OfflineRulesProcessor> m_RulesProcessor;
    // For runs nobody can press start in (headless without a UI script): a briefing that shows
    // presses its own start button at once, and says so in the log.
    static inline bool s_StartAtOnce = false;

    static void Reflect(Engine::Fields<StartGameModal>& f) { f.Base<Modal>(); }

    virtual void Setup(Rules::SinglePlayer::OfflineRulesProcessor* rulesProcessor);
    void Show() override;
    void OnStartClick();
};
} // namespace Vostrel::UI

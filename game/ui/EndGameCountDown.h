#pragma once
// The seconds left before the result screen moves on, shown whole, counted on unscaled time.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <functional>

namespace Engine::UI
{
class Text;
}

namespace Vostrel::UI
{
class EndGameCountDown : public Engine::Behaviour
{
public:
    float m_Time = 100;

    static void Reflect(Engine::Fields<EndGameCountDown>& f) { f.Field("m_Time", &EndGameCountDown::m_Time); }

    void StartCountDown(float time, std::function<void()> callback);
    // For a button: runs the callback at once.
    void FireEvent();
    bool countingDown() const { return m_CountingDown; }

    void Update() override;

protected:
    void Awake() override;

private:
    int m_LastDisplayedTime = -1;
    bool m_CountingDown = false;
    Engine::Ref<Engine::UI::Text> m_CountDown;
    std::function<void()> m_CountDownFinished;
};
} // namespace Vostrel::UI

/*
 * Counts down on a text, then calls back once the time is up or a button asks for it.
 * StartCountDown arms it and Update does the counting.
 */
#include "ui/EndGameCountDown.h"

#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Text.h"

#include <cmath>
#include <string>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::EndGameCountDown, "EndGameCountDown");

void EndGameCountDown::Awake()
{
    m_CountDown = GetComponentInChildren<Engine::UI::Text>(true);
    // The text is looked up before the object hides itself until StartCountDown.
    gameObject().SetActive(false);
}

void EndGameCountDown::StartCountDown(float time, std::function<void()> callback)
{
    m_CountDownFinished = std::move(callback);
    m_Time = time;
    // No shown number is negative, so the first Update writes the text.
    m_LastDisplayedTime = -1;
    gameObject().SetActive(true);
    m_CountingDown = true;
}

void EndGameCountDown::FireEvent()
{
    m_CountingDown = false;
    if (m_CountDownFinished)
        m_CountDownFinished();
}

void EndGameCountDown::Update()
{
    if (!m_CountingDown)
        return;
    m_Time -= Engine::Time::unscaledDeltaTime();
    // Rounded up: 2.3 seconds left reads 3, and 0 appears only at the end.
    const int shown = static_cast<int>(std::ceil(std::max(m_Time, 0.0f)));
    if (shown != m_LastDisplayedTime && m_CountDown)
        m_CountDown->SetText(std::to_string(shown));
    m_LastDisplayedTime = shown;
    if (m_Time <= 0)
        FireEvent();
}
} // namespace Vostrel::UI

#pragma once
// A script of menu actions for automated play-throughs: one step a frame, through the same
// event system a player's clicks go through, so a hidden, covered or disabled button fails.
//
//   press PATH              click at the centre of the widget at PATH
//   type PATH TEXT          focus the text box at PATH and type TEXT
//   key escape              press and release the back key
//   wait S                  let S seconds of unscaled time pass
//   wait-for PATH [S]       wait until PATH is an active object (at most S seconds, default 10)
//   expect-text PATH "TEXT" the text at PATH (or the first text below it) reads TEXT
//   expect-value PATH V     the slider at PATH holds V (within 0.01), or the toggle is V (1 on, 0 off)
//   screenshot FILE         write the next drawn frame as PNG (skipped without a window)
//   finger-down X Y         put the script's finger on the screen at fractions X, Y (y up)
//   finger-move X Y         move it there (it stays down across steps)
//   finger-up               lift it
//   pad-button NAME         press and release a button of the script's game pad: A, B, X, Y,
//                           BACK, GUIDE, START, LEFTSTICK, RIGHTSTICK, LEFTSHOULDER,
//                           RIGHTSHOULDER, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT
//   pad-stick left|right X Y   hold the stick there (-1..1, y up; 0 0 centres it)
//   pad-trigger left|right V   hold the trigger there (0 released .. 1 fully pressed)
//   expect-selected PATH    the pad's selection is the control at PATH
// The pad is a real (virtual) controller, plugged in at the first pad step.
// Blank lines and lines starting with # are ignored. Quote arguments that hold spaces.
#include "input/VirtualController.h"
#include "scene/WorldSystem.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vostrel::UI
{
struct UIScriptStep
{
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

class UIScript : public Engine::WorldSystem
{
public:
    // Throws std::invalid_argument naming the file, the line and the problem.
    static std::vector<UIScriptStep> Parse(const std::string& text, const std::string& fileName);
    static std::vector<UIScriptStep> Load(const std::string& path);

    void SetSteps(std::vector<UIScriptStep> steps, std::string fileName);

    int Order() const override { return -200; }
    void OnFrameBegin(Engine::World& world) override;
    void OnShutdown(Engine::World& world) override;

    bool finished() const { return m_Next >= m_Steps.size() || m_Failure.has_value(); }
    bool failed() const { return m_Failure.has_value(); }
    // "FILE:LINE: what went wrong".
    const std::string& failure() const { return *m_Failure; }

private:
    // True when the step is done and the next may run.
    bool Run(Engine::World& world, const UIScriptStep& step);
    bool Press(Engine::World& world, const UIScriptStep& step);
    bool Type(Engine::World& world, const UIScriptStep& step);
    bool Key(Engine::World& world, const UIScriptStep& step);
    bool WaitFor(Engine::World& world, const UIScriptStep& step);
    bool ExpectText(Engine::World& world, const UIScriptStep& step);
    // A slider's value, or a toggle as 1 (on) or 0 (off).
    bool ExpectValue(Engine::World& world, const UIScriptStep& step);
    bool Finger(Engine::World& world, const UIScriptStep& step);
    bool Pad(Engine::World& world, const UIScriptStep& step);
    bool ExpectSelected(Engine::World& world, const UIScriptStep& step);
    void Fail(const UIScriptStep& step, const std::string& message);

    std::vector<UIScriptStep> m_Steps;
    std::string m_FileName;
    size_t m_Next = 0;
    std::optional<std::string> m_Failure;
    double m_StepStarted = -1; // unscaled time the current waiting step began
    bool m_KeyHeld = false;
    bool m_FingerDown = false;
    glm::vec2 m_FingerAt{0.0f};
    std::unique_ptr<Engine::Input::VirtualController> m_Pad;
    double m_PadPluggedAt = -1; // unscaled time; the game picks the pad up a moment later
    bool m_PadButtonHeld = false;
};
} // namespace Vostrel::UI

/*
 * Drives the game's interface from a text script, one step at a time, and reports the step that
 * fails. Load reads the file, and Parse checks its lines and throws on the first error, so a bad
 * script is refused before any step runs. SetSteps then stores the steps, and OnFrameBegin passes
 * the current one to Run. A step method returns true when done and false to be called again on the
 * next frame; a problem at run time goes through Fail, which sets m_Failure and keeps the script
 * on that step.
 */
#include "ui/UIScript.h"

#include "core/Log.h"
#include "input/Input.h"
#include "input/InputSystem.h"
#include "render/RenderSystem.h"
#include "scene/Clock.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "ui/EventSystem.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/SelectionNavigator.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UISystem.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Vostrel::UI
{
namespace
{
// The script's own pointer, apart from the mouse and real fingers.
constexpr int SCRIPT_POINTER = 77;
// Seconds that wait-for allows when the script gives no limit of its own.
constexpr float DEFAULT_WAIT_FOR = 10;

// Argument counts leave out the verb itself, so wait-for with 1 to 2 takes a path and an optional
// limit.
struct VerbInfo
{
    const char* verb;
    size_t minArgs, maxArgs;
};
// A new verb also needs its branch in Run, whose last lines treat whatever is left as a
// screenshot, and a place in Parse's error text.
constexpr VerbInfo kVerbs[] = {{"press", 1, 1},        {"type", 2, 2},        {"key", 1, 1},
                               {"wait", 1, 1},         {"wait-for", 1, 2},    {"expect-text", 2, 2},
                               {"expect-value", 2, 2}, {"screenshot", 1, 1},  {"finger-down", 2, 2},
                               {"finger-move", 2, 2},  {"finger-up", 0, 0},   {"pad-button", 1, 1},
                               {"pad-stick", 3, 3},    {"pad-trigger", 2, 2}, {"expect-selected", 1, 1}};
// In SDL's game-controller order, as the engine's joystick keys are.
constexpr const char* kPadButtons[] = {"A",
                                       "B",
                                       "X",
                                       "Y",
                                       "BACK",
                                       "GUIDE",
                                       "START",
                                       "LEFTSTICK",
                                       "RIGHTSTICK",
                                       "LEFTSHOULDER",
                                       "RIGHTSHOULDER",
                                       "DPAD_UP",
                                       "DPAD_DOWN",
                                       "DPAD_LEFT",
                                       "DPAD_RIGHT"};
// Time for the game to hear of the pad once it is plugged in.
constexpr double PAD_PLUG_IN_SECONDS = 0.2;
// How near a slider must be to the expected value (a click lands on a pixel, not a value).
constexpr float VALUE_TOLERANCE = 0.01f;

// Splits a line at spaces and tabs outside quotes. The line type "Menu/Name" "Ann Lee" gives three
// tokens, the last one Ann Lee. Quote marks are removed and cannot be escaped.
std::vector<std::string> Tokenise(const std::string& line, bool& unterminated)
{
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false, inToken = false;
    for (char c : line)
    {
        if (c == '"')
        {
            quoted = !quoted;
            // Marks a token even if nothing follows inside the quotes, so that "" yields an empty
            // argument instead of vanishing.
            inToken = true;
        }
        else if (!quoted && (c == ' ' || c == '\t'))
        {
            if (inToken)
                tokens.push_back(current);
            current.clear();
            inToken = false;
        }
        else
        {
            current += c;
            inToken = true;
        }
    }
    // The last token has no separator after it to push it.
    if (inToken)
        tokens.push_back(current);
    unterminated = quoted;
    return tokens;
}

// A number within [low, high] written whole, or the error naming what was expected.
float Number(const std::string& text, const std::string& where, float low, float high, const char* expected)
{
    size_t used = 0;
    float value = low - 1;
    try
    {
        value = std::stof(text, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    // Comparing the characters used with the length refuses trailing text: "3s" uses 1 of 2. The
    // range test is negated so that NaN, for which both comparisons are false, is refused as well.
    if (used != text.size() || !(value >= low && value <= high))
        throw std::invalid_argument(where + ": expected " + expected + ", got '" + text + "'");
    return value;
}

float Seconds(const std::string& text, const std::string& where)
{
    return Number(text, where, 0, std::numeric_limits<float>::infinity(), "seconds >= 0");
}

float AnyNumber(const std::string& text, const std::string& where)
{
    const float inf = std::numeric_limits<float>::infinity();
    return Number(text, where, -inf, inf, "a number");
}

// The position in kPadButtons is the button number that Pad turns into a joystick key, so the
// table's order matters. Names are matched with their case.
int PadButton(const std::string& name, const std::string& where)
{
    for (int i = 0; i < static_cast<int>(std::size(kPadButtons)); ++i)
        if (name == kPadButtons[i])
            return i;
    throw std::invalid_argument(where + ": unknown pad button '" + name +
                                "' (A, B, X, Y, BACK, GUIDE, START, LEFTSTICK, RIGHTSTICK, LEFTSHOULDER, "
                                "RIGHTSHOULDER, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT)");
}

bool IsLeft(const std::string& side, const std::string& where)
{
    if (side != "left" && side != "right")
        throw std::invalid_argument(where + ": expected left or right, got '" + side + "'");
    return side == "left";
}

// A screen fraction, x from the left, y from the bottom.
float Fraction(const std::string& text, const std::string& where)
{
    return Number(text, where, 0, 1, "a screen fraction 0..1");
}
// The converted values are thrown away; the calls are made for their exceptions, so that a
// mistyped pad step is reported at load time. For example, pad-stick left 0.5 -1.5 is refused
// because of its last argument. Expects the argument count to be checked already.
void CheckPadStep(const UIScriptStep& step, const std::string& where)
{
    if (step.verb == "pad-button")
        PadButton(step.args[0], where);
    if (step.verb == "pad-stick")
    {
        IsLeft(step.args[0], where);
        for (size_t i = 1; i < 3; ++i)
            Number(step.args[i], where, -1, 1, "a stick position -1..1");
    }
    if (step.verb == "pad-trigger")
    {
        IsLeft(step.args[0], where);
        Number(step.args[1], where, 0, 1, "a trigger position 0..1");
    }
}
} // namespace

std::vector<UIScriptStep> UIScript::Parse(const std::string& text, const std::string& fileName)
{
    std::vector<UIScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Blank and comment lines count too, so that messages give the line as an editor shows it.
        ++number;
        // getline leaves the carriage return of a Windows line ending, which would otherwise
        // become part of the last argument.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = fileName + ":" + std::to_string(number);
        bool unterminated = false;
        std::vector<std::string> tokens = Tokenise(line, unterminated);
        // Tested before the quote check, so a comment may contain a single quote mark.
        if (tokens.empty() || tokens[0].starts_with('#'))
            continue;
        if (unterminated)
            throw std::invalid_argument(where + ": a quote is not closed");
        UIScriptStep step{number, tokens[0], {tokens.begin() + 1, tokens.end()}};
        const VerbInfo* info = nullptr;
        for (const VerbInfo& v : kVerbs)
            if (step.verb == v.verb)
                info = &v;
        if (!info)
            throw std::invalid_argument(
                where + ": unknown step '" + step.verb +
                "' (press, type, key, wait, wait-for, expect-text, expect-value, screenshot, "
                "finger-down, finger-move, finger-up, pad-button, pad-stick, pad-trigger, expect-selected)");
        // Must precede the checks below, which index the arguments without looking at their
        // number.
        if (step.args.size() < info->minArgs || step.args.size() > info->maxArgs)
            throw std::invalid_argument(where + ": wrong number of arguments for '" + step.verb + "'");
        // The seconds come last in both verbs: the only argument of wait, the optional second one
        // of wait-for.
        if (step.verb == "wait" || (step.verb == "wait-for" && step.args.size() == 2))
            Seconds(step.args.back(), where);
        if (step.verb == "expect-value")
            AnyNumber(step.args[1], where);
        if (step.verb == "finger-down" || step.verb == "finger-move")
            for (const std::string& arg : step.args)
                Fraction(arg, where);
        CheckPadStep(step, where);
        // Key injects Escape without reading its argument, so another name must not get past this
        // point.
        if (step.verb == "key" && step.args[0] != "escape")
            throw std::invalid_argument(where + ": unknown key '" + step.args[0] + "' (escape)");
        steps.push_back(std::move(step));
    }
    return steps;
}

std::vector<UIScriptStep> UIScript::Load(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::invalid_argument("cannot read the UI script '" + path + "'");
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

// Replaces the script and begins at its first step, forgetting an earlier failure.
void UIScript::SetSteps(std::vector<UIScriptStep> steps, std::string fileName)
{
    m_Steps = std::move(steps);
    m_FileName = std::move(fileName);
    m_Next = 0;
    m_Failure.reset();
    // A negative start time means that the current step has not begun; OnFrameBegin fills it in.
    m_StepStarted = -1;
}

void UIScript::OnFrameBegin(Engine::World& world)
{
    if (finished())
        return;
    const UIScriptStep& step = m_Steps[m_Next];
    // Stamped only on the step's first frame, so wait and wait-for measure from there across
    // repeated calls. Unscaled time keeps them running while the game is frozen by a time scale of
    // 0.
    if (m_StepStarted < 0)
        m_StepStarted = world.clock().unscaledTime;
    // The expect steps return true even after calling Fail, so m_Failure has to be tested as well;
    // otherwise the script would move past a failed check. At most one step is completed per call.
    if (Run(world, step) && !m_Failure)
    {
        Engine::Log::Debug("[ui-script] " + m_FileName + ":" + std::to_string(step.line) + " " + step.verb +
                           " done");
        ++m_Next;
        m_StepStarted = -1;
    }
}

// Builds a message such as "menu.txt:12: press Menu/Play: not interactable", with only the first
// argument shown.
void UIScript::Fail(const UIScriptStep& step, const std::string& message)
{
    m_Failure = m_FileName + ":" + std::to_string(step.line) + ": " + step.verb + " " +
                (step.args.empty() ? std::string() : step.args[0]) + ": " + message;
    Engine::Log::Error("[ui-script] " + *m_Failure);
}

bool UIScript::Run(Engine::World& world, const UIScriptStep& step)
{
    if (step.verb == "press")
        return Press(world, step);
    if (step.verb == "type")
        return Type(world, step);
    if (step.verb == "key")
        return Key(world, step);
    // Returns false until the time is up, which leaves the step current.
    if (step.verb == "wait")
        return world.clock().unscaledTime - m_StepStarted >= Seconds(step.args[0], m_FileName);
    if (step.verb == "wait-for")
        return WaitFor(world, step);
    if (step.verb == "expect-text")
        return ExpectText(world, step);
    if (step.verb == "expect-value")
        return ExpectValue(world, step);
    if (step.verb.starts_with("finger-"))
        return Finger(world, step);
    if (step.verb.starts_with("pad-"))
        return Pad(world, step);
    if (step.verb == "expect-selected")
        return ExpectSelected(world, step);
    // Parse lets no unknown verb through, so only screenshot can arrive here.
    Engine::Render::CaptureScreenshot(step.args[0]);
    return true;
}

// Clicks the middle of a widget through the event system, as a player would, after checking that
// the click can reach it. Each check fails with its own message, so the log tells a missing object
// from one that is hidden behind another.
bool UIScript::Press(Engine::World& world, const UIScriptStep& step)
{
    Engine::GameObject* target = world.Find(step.args[0]);
    if (!target)
    {
        Fail(step, "no active object at this path");
        return false;
    }
    auto* rect = target->GetComponent<Engine::UI::RectTransform>();
    if (!rect)
    {
        Fail(step, "the object is not a widget");
        return false;
    }
    auto& ui = Engine::UI::UISystem::Of(world);
    // Brings the layout up to date before the centre is read from it.
    ui.Layout();
    const auto centre = ui.LocalToScreen(*rect, rect->rect().center());
    if (!centre)
    {
        Fail(step, "the widget is not on the screen");
        return false;
    }
    auto& events = Engine::UI::EventSystem::Of(world);
    Engine::GameObject* hit = events.Raycast(*centre);
    // What lies on top at that point must belong to the target. A hit on a child, such as a
    // button's label, counts as a hit on the button.
    if (!hit || !hit->transform().IsChildOf(target->transform()))
    {
        Fail(step,
             "covered by " + (hit ? hit->transform().Path() : std::string("nothing that takes clicks")));
        return false;
    }
    // An object without a Selectable skips this test and is clicked all the same.
    if (auto* control = target->GetComponent<Engine::UI::Selectable>(); control && !control->IsInteractable())
    {
        Fail(step, "not interactable");
        return false;
    }
    events.Click(*centre, SCRIPT_POINTER);
    return true;
}

// Finds the field first, so that a path to something else gets its own message, then clicks it
// through Press, which reads the same first argument and applies its cover checks. Text is sent
// only once the click has gone through.
bool UIScript::Type(Engine::World& world, const UIScriptStep& step)
{
    Engine::GameObject* target = world.Find(step.args[0]);
    auto* field = target ? target->GetComponent<Engine::UI::InputField>() : nullptr;
    if (!field)
    {
        Fail(step, "no active text box at this path");
        return false;
    }
    if (!Press(world, step))
        return false;
    auto& events = Engine::UI::EventSystem::Of(world);
    events.SetFocus(field);
    events.TypeText(step.args[1]);
    return true;
}

// Takes two calls: the first presses the key and returns false, the second releases it and returns
// true. m_KeyHeld carries the state between them.
bool UIScript::Key(Engine::World& world, const UIScriptStep&)
{
    auto& input = world.System<Engine::InputSystem>();
    input.InjectKey(Engine::KeyCode::Escape, !m_KeyHeld);
    m_KeyHeld = !m_KeyHeld;
    return !m_KeyHeld; // done once released
}

bool UIScript::Finger(Engine::World& world, const UIScriptStep& step)
{
    auto& input = world.System<Engine::InputSystem>();
    if (step.verb == "finger-up")
    {
        // Lifting a finger that is not down sends nothing and still counts as done.
        if (m_FingerDown)
            input.InjectTouch(SCRIPT_POINTER, Engine::TouchAction::Up, m_FingerAt);
        m_FingerDown = false;
        return true;
    }
    // Turns fractions into pixels: 0.25 0.5 on a 1920 by 1080 screen gives (480, 540). The
    // position is kept because finger-up has no arguments and lifts at the last place.
    m_FingerAt = {Fraction(step.args[0], m_FileName) * static_cast<float>(Engine::Screen::width()),
                  Fraction(step.args[1], m_FileName) * static_cast<float>(Engine::Screen::height())};
    const bool down = step.verb == "finger-down";
    // finger-down needs the finger to be up and finger-move needs it to be down; both wrong cases
    // are those where the two flags are equal.
    if (down == m_FingerDown)
    {
        Fail(step, down ? "the finger is already down" : "no finger is down");
        return false;
    }
    input.InjectTouch(SCRIPT_POINTER, down ? Engine::TouchAction::Down : Engine::TouchAction::Move,
                      m_FingerAt);
    m_FingerDown = true;
    return true;
}

void UIScript::OnShutdown(Engine::World&)
{
    // Pulled out while SDL still runs.
    m_Pad.reset();
}

bool UIScript::Pad(Engine::World& world, const UIScriptStep& step)
{
    const double now = world.clock().unscaledTime;
    // The virtual pad is plugged in by the first pad step and then reused, so a script without pad
    // steps never creates one.
    if (!m_Pad)
    {
        m_Pad = std::make_unique<Engine::Input::VirtualController>();
        if (!m_Pad->Attach())
        {
            Fail(step, m_Pad->error());
            return false;
        }
        m_PadPluggedAt = now;
    }
    // Only steps soon after plugging in are held back; later ones pass straight through.
    if (now - m_PadPluggedAt < PAD_PLUG_IN_SECONDS)
        return false;
    if (step.verb == "pad-button")
    {
        // Down on one frame, up on the next, as a tap.
        m_Pad->SetButton(Engine::JoystickKey(PadButton(step.args[0], m_FileName)), !m_PadButtonHeld);
        m_PadButtonHeld = !m_PadButtonHeld;
        return !m_PadButtonHeld;
    }
    // What remains is a stick or a trigger, and both name their side first. Nothing here recentres
    // them, so a script that wants a stick back at rest has to send 0 0 itself.
    const bool left = IsLeft(step.args[0], m_FileName);
    if (step.verb == "pad-stick")
        m_Pad->SetStick(left ? Engine::Input::Stick::Left : Engine::Input::Stick::Right,
                        {AnyNumber(step.args[1], m_FileName), AnyNumber(step.args[2], m_FileName)});
    else
        m_Pad->SetTrigger(left ? Engine::Input::Trigger::Left : Engine::Input::Trigger::Right,
                          AnyNumber(step.args[1], m_FileName));
    return true;
}

// Compares full paths. With nothing selected the path is empty and the message says so.
bool UIScript::ExpectSelected(Engine::World& world, const UIScriptStep& step)
{
    const Engine::UI::Selectable* selected = Engine::UI::EventSystem::Of(world).navigator().selected();
    const std::string path = selected ? selected->transform().Path() : std::string();
    if (path != step.args[0])
        Fail(step, selected ? "the selection is " + path : "nothing is selected");
    return true;
}

bool UIScript::WaitFor(Engine::World& world, const UIScriptStep& step)
{
    // Looked up before the limit is checked, so an object that appears on the very frame the time
    // runs out still passes.
    if (world.Find(step.args[0]))
        return true;
    const float limit = step.args.size() == 2 ? Seconds(step.args[1], m_FileName) : DEFAULT_WAIT_FOR;
    if (world.clock().unscaledTime - m_StepStarted > limit)
    {
        std::ostringstream message;
        message << "did not appear within " << limit << " s";
        Fail(step, message.str());
    }
    return false;
}

// Checks once, without waiting, for an exact match; a text that appears later needs a wait-for
// before it. The search includes children, so a button's path finds its label.
bool UIScript::ExpectText(Engine::World& world, const UIScriptStep& step)
{
    Engine::GameObject* target = world.Find(step.args[0]);
    auto* text = target ? target->GetComponentInChildren<Engine::UI::Text>() : nullptr;
    if (!text)
    {
        Fail(step, "no active text at this path");
        return false;
    }
    if (text->text() != step.args[1])
        Fail(step, "reads \"" + text->text() + "\", expected \"" + step.args[1] + "\"");
    return true;
}

// Reads a slider's value or a toggle as 1 or 0, the slider being tried first if an object has
// both. With VALUE_TOLERANCE at 0.01, an expected 0.5 accepts 0.505 but not 0.52.
bool UIScript::ExpectValue(Engine::World& world, const UIScriptStep& step)
{
    Engine::GameObject* target = world.Find(step.args[0]);
    const float expected = AnyNumber(step.args[1], m_FileName);
    float actual = 0;
    if (auto* slider = target ? target->GetComponent<Engine::UI::Slider>() : nullptr)
        actual = slider->value();
    else if (auto* toggle = target ? target->GetComponent<Engine::UI::Toggle>() : nullptr)
        actual = toggle->isOn() ? 1.0f : 0.0f;
    else
    {
        Fail(step, "no active slider or toggle at this path");
        return false;
    }
    if (std::abs(actual - expected) > VALUE_TOLERANCE)
    {
        std::ostringstream message;
        message << "is " << actual << ", expected " << expected;
        Fail(step, message.str());
    }
    return true;
}
} // namespace Vostrel::UI

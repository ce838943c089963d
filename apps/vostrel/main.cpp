// The game's entry point: parse options, boot a world, load the first scene, run frames.
#include "Arguments.h"
#include "HeadlessNetGame.h"
#include "MenuMatchOptions.h"
#include "app/Adverts.h"
#include "app/DataDirectory.h"
#include "app/Quit.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/Random.h"
#include "demo/ArenaQuickPlay.h"
#include "input/InputSystem.h"
#include "networking/LanDiscovery.h"
#include "networking/NetworkManager.h"
#include "runtime/Runtime.h"
#include "scene/World.h"
#include "scene/WorldSystem.h"
#include "ui/StartGameModal.h"
#include "ui/UIScript.h"
#include "ui/UISystem.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

namespace
{
// The handler does nothing but set this flag, the kind of object a signal handler may write; the
// frame loop polls it and leaves through the normal shutdown.
volatile std::sig_atomic_t s_Interrupted = 0;
void OnSignal(int)
{
    s_Interrupted = 1;
}

// Answers from the advert service reach the game at the start of each frame.
class AppServicesSystem : public Engine::WorldSystem
{
public:
    int Order() const override { return -100; }
    void OnFrameBegin(Engine::World&) override { Engine::App::Adverts::Poll(); }
};

// Looks at the environment only, so a window can still fail to open later. A variable that is set
// but empty counts as absent. SDL's "offscreen" driver needs no display server, so it passes
// without DISPLAY or WAYLAND_DISPLAY; other driver names do not count by themselves.
bool DisplayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (wayland && *wayland) || (driver && std::string(driver) == "offscreen");
}
} // namespace

// Exit codes: 2 for bad arguments or a UI script that cannot be parsed, 1 for a failed start or a
// script that failed or was cut short, otherwise the network game's own code, or 0 without one.
int main(int argc, char** argv)
{
    AppArguments args;
    try
    {
        args = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf(stderr, "vostrel: %s\n", e.what());
        return 2;
    }
    if (args.help)
    {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    Engine::App::SetApplicationName("vostrel"); // the data folder's name
    Engine::Log::SetDebugVisible(args.verbose);
    Engine::Platform::SetMobile(args.mobile);
    if (!args.dataDir.empty())
        Engine::App::SetDataDirectory(args.dataDir);
    // Seeded before the world exists, so random draws made while it is built or loads a scene
    // follow the seed too.
    if (args.seed)
        Engine::Random::Seed(*args.seed);
    Vostrel::Networking::LanDiscovery::SetPort(static_cast<uint16_t>(args.net.lanPort));

    // A copy, because a missing display can turn it on; the code below uses this value and not the
    // argument.
    bool headless = args.headless;
    if (!headless && !DisplayAvailable())
    {
        std::fprintf(stderr, "vostrel: no display found (DISPLAY is not set); running headless\n");
        headless = true;
    }

    // A headless run without a UI script has no one to press a level's START.
    Vostrel::UI::StartGameModal::s_StartAtOnce = headless && args.uiScript.empty();

    // Installed before loading starts: an interrupt during a long load only sets the flag, and the
    // loop then ends before its first frame with the shutdown still run.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Engine::WorldOptions options;
    options.headless = headless;
    if (!args.contentDir.empty())
        options.contentRoot = args.contentDir;
    Engine::World world(options);
    world.System<AppServicesSystem>();
    Engine::Runtime::Options runtime;
    runtime.display = !headless;
    runtime.title = "Vostrel";
    runtime.mouseAsTouch = args.touch;
    runtime.exitScreenshot = args.screenshot;
    if (args.window)
        std::tie(runtime.width, runtime.height) = *args.window;
    bool windowOpen = Engine::Runtime::Install(world, runtime);
    if (!headless && !windowOpen)
        std::fprintf(stderr, "vostrel: no window could be opened; running headless\n");

    // Declared after the world, so it is destroyed first on every way out of main; it was built on
    // a reference to that world.
    std::unique_ptr<HeadlessNetGame> netGame;
    try
    {
        // The network game brackets the scene load: Prepare runs before the scene exists, Begin
        // once it is loaded.
        if (args.net.role != NetRole::None)
        {
            netGame = std::make_unique<HeadlessNetGame>(world, args);
            netGame->Prepare();
            world.LoadSceneNow(args.scene);
            netGame->Begin();
        }
        else
        {
            // Both this system and the sceneLoaded callback are added before any scene is loaded,
            // so the first scene reaches them as well. The constructor throws when the events file
            // cannot be opened, which ends the program with code 1 through the handlers below.
            if (args.net.bot || !args.net.eventsFile.empty() || args.net.killLimit)
                world.AddSystem(typeid(MenuMatchOptions), std::make_unique<MenuMatchOptions>(args.net));
            // The menus' service and game port, on the manager of whichever scene brings one.
            world.sceneLoaded.Add(
                [url = args.net.matchmaker, port = args.net.port](const std::string&)
                {
                    auto* net = Vostrel::Networking::NetworkManager::s_Instance();
                    if (!net)
                        return;
                    // Without a URL on the command line the manager keeps the one it has; the port
                    // is set on every scene load that finds a manager.
                    if (!url.empty())
                        net->SetMatchmakerUrl(url);
                    net->SetNetworkPort(port);
                });
            // An arena is played from the menu scene, which holds the game's long-lived objects.
            bool arena = false;
            if (Vostrel::ArenaQuickPlay::IsArenaScene(world, args.scene))
            {
                world.LoadSceneNow("LobbyScene");
                // A scripted picture shows the player's tank fighting too.
                arena = Vostrel::ArenaQuickPlay::Install(world, args.scene, !args.screenshot.empty());
            }
            // Also the fallback when Install answers false: the arena scene is then loaded
            // directly over the lobby.
            if (!arena)
                world.LoadSceneNow(args.scene);
        }
    }
    catch (const Engine::ContentError& e)
    {
        std::fprintf(stderr, "vostrel: %s\n", e.what());
        return 1;
    }
    catch (const std::runtime_error& e)
    {
        std::fprintf(stderr, "vostrel: %s\n", e.what());
        return 1;
    }

    if (args.window && !windowOpen)
    {
        // Headless: lay the widgets out and report the screen at the asked size.
        Engine::UI::UISystem::Of(world).SetScreenSize({args.window->first, args.window->second});
        world.System<Engine::InputSystem>().InjectScreen(args.window->first, args.window->second, 0);
    }
    Vostrel::UI::UIScript* script = nullptr;
    if (!args.uiScript.empty())
    {
        // Loaded after the scene, yet a malformed script counts as a bad argument and exits with
        // 2.
        try
        {
            script = &world.System<Vostrel::UI::UIScript>();
            script->SetSteps(Vostrel::UI::UIScript::Load(args.uiScript), args.uiScript);
        }
        catch (const std::invalid_argument& e)
        {
            std::fprintf(stderr, "vostrel: %s\n", e.what());
            return 2;
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto frameBudget = std::chrono::microseconds(16667);
    auto start = Clock::now();
    auto last = start;
    long frames = 0;
    // The limits are tested before a step: a frame limit of 0 runs no frame, while a time limit
    // can be overrun by the frame in progress.
    while (!s_Interrupted && !world.quitRequested() && !Engine::App::QuitRequested())
    {
        if (args.frames && frames >= *args.frames)
            break;
        if (script && script->finished())
            break;
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - start).count();
        if (args.seconds && elapsed >= *args.seconds)
            break;
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // On the first pass almost no time lies between last and now, so the world gets a nominal
        // sixtieth of a second instead of a step near zero.
        world.Step(frames == 0 ? 1.0f / 60.0f : dt);
        ++frames;
        if (netGame)
        {
            netGame->Frame();
            if (netGame->finished())
                break;
        }
        // Keep a steady 60 frames a second when nothing else paces the loop.
        auto spent = Clock::now() - now;
        // A frame that took 5 ms sleeps for the remaining 11.667 ms; one held up longer by the
        // display does not sleep. A headless run limited by frames alone skips the sleep and goes
        // as fast as it can; adding a time limit brings the pacing back.
        if (spent < frameBudget && !(args.frames && !args.seconds && headless))
            std::this_thread::sleep_for(frameBudget - spent);
    }

    int exitCode = 0;
    if (netGame)
    {
        // The network game closes while its world is still running, and its exit code is read only
        // after that.
        netGame->Shutdown();
        exitCode = netGame->exitCode();
    }
    world.Shutdown();
    std::fprintf(stderr, "vostrel: exited after %ld frames\n", frames);
    // Failure is tested before completion so the script's own message is printed; either case
    // overrides the network game's exit code.
    if (script && script->failed())
    {
        std::fprintf(stderr, "vostrel: %s\n", script->failure().c_str());
        return 1;
    }
    // Reached when a signal, a quit request, a frame or time limit, or the end of the network game
    // stopped the loop first.
    if (script && !script->finished())
    {
        std::fprintf(stderr, "vostrel: the UI script %s stopped before its end\n", args.uiScript.c_str());
        return 1;
    }
    return exitCode;
}

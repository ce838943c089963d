#pragma once
// A headless world on a small menu scene holding the content libraries and the profile manager,
// with a data directory of its own. Restart() ends the run (the manager saves as the program
// ends) and boots the same scene again on the same data, as the next start of the game would.
#include "DataTestSupport.h"
#include "app/Files.h"
#include "app/Records.h"
#include "data/DataStore.h"
#include "data/EncryptedJsonSaver.h"
#include "data/PlayerDataManager.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Vostrel::Testing
{
// Three tanks; decorations "none" (no colours), "hat" (three colours) and "flag" (one).
inline const char* MENU_LIBRARIES = R"(
    {"type": "TankLibrary", "tankDefinitions": [{"id": "scout"}, {"id": "trooper"}, {"id": "bulwark"}]},
    {"type": "TankDecorationLibrary", "m_TankDecorations": [
        {"id": "none", "availableMaterials": []},
        {"id": "hat", "availableMaterials": ["m/Red", "m/Lime", "m/Sky"], "selectionWeighting": 1},
        {"id": "flag", "availableMaterials": ["m/Red"], "selectionWeighting": 1}]})";

class ProfileWorld : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        for (const char* colour : {"Red", "Lime", "Sky"})
            m_Content.Write(std::string("materials/m/") + colour + ".json", R"({"m_Shader": "Lit"})");
        m_Content.Write("assets/audio/Mixer.json", R"({"type": "AudioMixer",
            "m_Groups": [{"m_Name": "Master"}, {"m_Name": "Music", "m_Parent": "Master"},
                         {"m_Name": "SFX", "m_Parent": "Master"}],
            "m_ExposedParameters": [{"m_Name": "MasterVolume", "m_Group": "Master"},
                                    {"m_Name": "MusicVolume", "m_Group": "Music"},
                                    {"m_Name": "SFXVolume", "m_Group": "SFX"}]})");
        WriteMenu(std::string(MENU_LIBRARIES) +
                  R"(, {"type": "PlayerDataManager", "m_AudioMixer": {"asset": "audio/Mixer"}})");
    }
    void TearDown() override { Stop(); }

    // The menu scene's one object "Data" with these components (JSON, comma-separated).
    void WriteMenu(const std::string& components, const std::string& moreObjects = "")
    {
        m_Content.Write("scenes/Menu.json", R"({"objects": [{"name": "Data", "components": [)" + components +
                                                "]}" + (moreObjects.empty() ? "" : ", " + moreObjects) +
                                                "]}");
    }
    void WriteScene(const std::string& name, const std::string& json)
    {
        m_Content.Write("scenes/" + name + ".json", json);
    }
    // The game's own templates and assets (network player, rules), under the test's scenes.
    void CopyGameContent()
    {
        const char* game = std::getenv("VOSTREL_CONTENT_DIR");
        ASSERT_TRUE(game && *game) << "VOSTREL_CONTENT_DIR is not set; run the test through ctest";
        std::filesystem::copy(std::filesystem::path(game) / "layers.json", m_Content.path() / "layers.json",
                              std::filesystem::copy_options::skip_existing);
        for (const char* folder : {"templates", "assets", "materials"})
            std::filesystem::copy(std::filesystem::path(game) / folder, m_Content.path() / folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::skip_existing);
    }

    void Boot(const std::string& scene = "Menu")
    {
        m_World = std::make_unique<Engine::World>(Engine::WorldOptions{m_Content.path(), true});
        m_Scope = std::make_unique<Engine::World::Scope>(*m_World);
        m_World->LoadSceneNow(scene);
        m_World->RunFrames(1, kFrame);
    }
    void Stop()
    {
        if (m_World)
            m_World->Shutdown();
        m_Scope.reset();
        m_World.reset();
    }
    void Restart()
    {
        Stop();
        Boot();
    }
    void RunFrames(int n) { m_World->RunFrames(n, kFrame); }
    Engine::World& world() { return *m_World; }
    const Engine::Testing::TempDir& content() const { return m_Content; }

    Data::PlayerDataManager& profile()
    {
        Data::PlayerDataManager* manager = Data::PlayerDataManager::s_Instance();
        if (!manager)
            throw std::runtime_error("no PlayerDataManager is running");
        return *manager;
    }

    // The save file's bytes ("" when there is none): every save changes them (a fresh vector).
    static std::string FileBytes()
    {
        return Engine::Files::Exists(SaveFile()) ? Engine::Files::ReadAllText(SaveFile()) : std::string();
    }
    // What the file holds, read the way the game reads it.
    static Data::DataStore Saved()
    {
        Data::DataStore data;
        Data::EncryptedJsonSaver saver;
        if (!saver.Load(data))
            throw std::runtime_error("no save file");
        return data;
    }

    ScopedDataDirectory m_Data;

private:
    Engine::Testing::TempDir m_Content;
    std::unique_ptr<Engine::World> m_World;
    std::unique_ptr<Engine::World::Scope> m_Scope;
};
} // namespace Vostrel::Testing

/*
 * Holds the authored data of one map: Reflect binds the protected fields to their names, and const
 * getters read them. There are no setters, so code outside the class hierarchy can only read.
 */
#pragma once
// An authored multiplayer map; its scene is named by sceneName.
#include "audio/AudioClip.h"
#include "core/Fields.h"
#include "map/MapEffectsGroup.h"
#include "render/TextureFields.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <memory>
#include <string>

namespace Vostrel::Map
{
class MapDetails
{
public:
    // Virtual because SinglePlayerMapDetails derives from this class.
    virtual ~MapDetails() = default;

    const std::string& name() const { return m_Name; }
    bool isLocked() const { return m_IsLocked; }
    const std::string& description() const { return m_Description; }
    const std::string& sceneName() const { return m_SceneName; }
    const std::string& id() const { return m_Id; }
    const std::shared_ptr<Engine::Texture>& image() const { return m_Image; }
    int unlockCost() const { return m_UnlockCost; }
    MapEffectsGroup effectsGroup() const { return m_EffectsGroup; }
    // Null when the map has no music assigned.
    Engine::AudioClip* levelMusic() const { return m_LevelMusic.Get(); }

    // SinglePlayerMapDetails pulls these entries in through Base, so a field added here reaches
    // the single-player levels too.
    static void Reflect(Engine::Fields<MapDetails>& f)
    {
        f.Field("m_Name", &MapDetails::m_Name)
            .Field("m_IsLocked", &MapDetails::m_IsLocked)
            .Field("m_Description", &MapDetails::m_Description)
            .Field("m_SceneName", &MapDetails::m_SceneName)
            .Field("m_Id", &MapDetails::m_Id)
            .Field("m_Image", &MapDetails::m_Image)
            .Field("m_UnlockCost", &MapDetails::m_UnlockCost)
            .Field("m_EffectsGroup", &MapDetails::m_EffectsGroup)
            .Field("m_LevelMusic", &MapDetails::m_LevelMusic);
    }

protected:
    std::string m_Name;
    // The lock and m_UnlockCost are independent values here; neither is derived from the other.
    bool m_IsLocked = false;
    std::string m_Description;
    std::string m_SceneName;
    std::string m_Id;
    std::shared_ptr<Engine::Texture> m_Image;
    int m_UnlockCost = 0;
    MapEffectsGroup m_EffectsGroup = MapEffectsGroup::Desert;
    Engine::Ref<Engine::AudioClip> m_LevelMusic;
};
} // namespace Vostrel::Map

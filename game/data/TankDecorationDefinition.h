#pragma once
// One decoration of the decoration library; a colour index is an index into availableMaterials.
#include "core/Fields.h"
#include "render/Material.h"
#include "render/TextureFields.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <memory>
#include <string>
#include <vector>

namespace Vostrel::Data
{
struct TankDecorationDefinition
{
    // The id that stands for no decoration at all.
    static inline const std::string NONE_ID = "none";

    std::string id;
    std::string name;
    Engine::Ref<Engine::GameObject> decorationTemplate; // root carries a Decoration
    std::shared_ptr<Engine::Texture> preview;
    std::vector<Engine::Ref<Engine::Material>> availableMaterials;
    int selectionWeighting = 1;
    std::shared_ptr<Engine::Texture> crateDecal;

    static void Reflect(Engine::Fields<TankDecorationDefinition>& f)
    {
        f.Field("id", &TankDecorationDefinition::id)
            .Field("name", &TankDecorationDefinition::name)
            .Field("decorationTemplate", &TankDecorationDefinition::decorationTemplate)
            .Field("preview", &TankDecorationDefinition::preview)
            .Field("availableMaterials", &TankDecorationDefinition::availableMaterials)
            .Field("selectionWeighting", &TankDecorationDefinition::selectionWeighting)
            .Field("crateDecal", &TankDecorationDefinition::crateDecal);
    }
};
} // namespace Vostrel::Data

#pragma once
// Named layers 0..31 (layer 0 is "Default"); content/layers.json names the rest.
#include "core/Fields.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine::Layers
{
constexpr int kCount = 32;
int NameToLayer(std::string_view name);    // -1 when unknown
const std::string& LayerToName(int layer); // empty when unnamed
void SetName(int layer, std::string name);
// Mask of the named layers; unknown names are logged and skipped.
uint32_t GetMask(std::initializer_list<std::string_view> names);
// {"layers": {"8": "Characters", ...}}; other keys are left to other systems.
void Load(const Json& document, const std::string& file);
} // namespace Engine::Layers

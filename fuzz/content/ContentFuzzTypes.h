/*
 * Declares the types that fuzzed documents are loaded into, plus the behaviour that exercises the
 * result. Each Reflect pairs a field's text name with its member pointer, so a new field needs an
 * entry there to be listed. FuzzPart holds FuzzSlot by value, alone and in a vector, but reaches
 * FuzzData through a reference. ResetSpawnBudget has to run before each input, since the budget
 * starts at zero and is shared by all parts.
 */
#pragma once
// A component and a data asset with a field of every authored kind, so the loader's field
// readers and reference resolution all meet fuzzed documents.
#include "core/AnimationCurve.h"
#include "core/Color.h"
#include "core/ColorFields.h"
#include "core/CurveFields.h"
#include "core/GlmFields.h"
#include "scene/Asset.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace Engine::Fuzz
{
// The fixed int type lets a variable hold numbers outside 0 to 2, such as 7, so a switch over the
// names may match none.
enum class FuzzMode : int
{
    Off,
    On,
    Auto
};

class FuzzData : public Asset
{
public:
    int m_Level = 0;
    std::string m_Label;
    std::vector<float> m_Weights;
    // May lead back to this asset, so code walking the chain needs a limit, as FuzzPart::Update
    // has.
    Ref<FuzzData> m_Next;
    Ref<GameObject> m_Prefab;
    static void Reflect(Fields<FuzzData>& f)
    {
        f.Field("m_Level", &FuzzData::m_Level)
            .Field("m_Label", &FuzzData::m_Label)
            .Field("m_Weights", &FuzzData::m_Weights)
            .Field("m_Next", &FuzzData::m_Next)
            .Field("m_Prefab", &FuzzData::m_Prefab);
    }
};

struct FuzzSlot
{
    std::string id;
    // Packed as bits: elements are proxies, and a bool& cannot bind to one.
    std::vector<bool> flags;
    glm::vec2 offset{0.0f};
    static void Reflect(Fields<FuzzSlot>& f)
    {
        f.Field("id", &FuzzSlot::id).Field("flags", &FuzzSlot::flags).Field("offset", &FuzzSlot::offset);
    }
};

class FuzzPart : public Behaviour
{
public:
    // Starts at the loaded value; Awake, Update and other parts' m_Partner references add to it.
    int m_Count = 0;
    uint8_t m_Small = 0;
    int64_t m_Big = 0;
    // Both the curve's input and its result: Awake replaces it with the curve's value at this
    // point.
    float m_Speed = 1.0f;
    double m_Precise = 0;
    // Gates only the curve sampling in Awake; Update does not look at it.
    bool m_Enabled = true;
    std::string m_Text;
    FuzzMode m_Mode = FuzzMode::Off;
    std::vector<int> m_Numbers;
    std::array<float, 3> m_Triple{};
    // The loaded value lasts until an Update in which m_Target resolves.
    glm::vec3 m_Offset{0.0f};
    glm::quat m_Turn{1, 0, 0, 0};
    Color m_Tint{1, 1, 1, 1};
    AnimationCurve m_Curve;
    FuzzSlot m_Slot;
    std::vector<FuzzSlot> m_Slots;
    Ref<GameObject> m_Target;
    Ref<Transform> m_Anchor;
    Ref<FuzzPart> m_Partner;
    Ref<FuzzData> m_Data;
    Ref<GameObject> m_Spawn;
    std::vector<Ref<GameObject>> m_Others;

    static void Reflect(Fields<FuzzPart>& f)
    {
        f.Field("m_Count", &FuzzPart::m_Count)
            .Field("m_Small", &FuzzPart::m_Small)
            .Field("m_Big", &FuzzPart::m_Big)
            .Field("m_Speed", &FuzzPart::m_Speed)
            .Field("m_Precise", &FuzzPart::m_Precise)
            .Field("m_Enabled", &FuzzPart::m_Enabled)
            .Field("m_Text", &FuzzPart::m_Text)
            .Field("m_Mode", &FuzzPart::m_Mode)
            .Field("m_Numbers", &FuzzPart::m_Numbers)
            .Field("m_Triple", &FuzzPart::m_Triple)
            .Field("m_Offset", &FuzzPart::m_Offset)
            .Field("m_Turn", &FuzzPart::m_Turn)
            .Field("m_Tint", &FuzzPart::m_Tint)
            .Field("m_Curve", &FuzzPart::m_Curve)
            .Field("m_Slot", &FuzzPart::m_Slot)
            .Field("m_Slots", &FuzzPart::m_Slots)
            .Field("m_Target", &FuzzPart::m_Target)
            .Field("m_Anchor", &FuzzPart::m_Anchor)
            .Field("m_Partner", &FuzzPart::m_Partner)
            .Field("m_Data", &FuzzPart::m_Data)
            .Field("m_Spawn", &FuzzPart::m_Spawn)
            .Field("m_Others", &FuzzPart::m_Others);
    }

    // What game code does with loaded values: follows references, spawns templates, samples curves.
    void Awake() override;
    void Update() override;
};
// Each input may spawn a few templates from game code, no more.
void ResetSpawnBudget();
} // namespace Engine::Fuzz

/*
 * Registers the two fuzz types and gives loaded values something to run: Awake folds them into
 * m_Count and m_Speed, then Update follows each reference that resolves and may spawn, within one
 * budget shared by all parts.
 */
#include "ContentFuzzTypes.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Engine::Fuzz::FuzzPart, "FuzzPart");
ENGINE_REGISTER_ASSET(Engine::Fuzz::FuzzData, "FuzzData");

namespace Engine::Fuzz
{
namespace
{
// A template that spawns itself would go on for ever; the harness resets this per input.
int s_SpawnBudget = 0;
} // namespace

void ResetSpawnBudget()
{
    s_SpawnBudget = 8;
}

void FuzzPart::Awake()
{
    m_Count += static_cast<int>(m_Numbers.size() + m_Slots.size());
    if (m_Enabled && !m_Curve.keys().empty())
        m_Speed = m_Curve.Evaluate(m_Speed);
}

void FuzzPart::Update()
{
    if (GameObject* target = m_Target.Get())
        m_Offset = target->transform().position() - transform().position();
    if (Transform* anchor = m_Anchor.Get())
        transform().SetParent(anchor);
    if (FuzzPart* partner = m_Partner.Get())
        partner->m_Count += 1;
    int depth = 0;
    // The depth limit ends a chain that loops: an asset of level 3 whose m_Next is itself adds 48
    // per update.
    for (FuzzData* data = m_Data.Get(); data && depth < 16; data = data->m_Next.Get(), ++depth)
        m_Count += data->m_Level;
    if (GameObject* prototype = m_Spawn.Get(); prototype && s_SpawnBudget > 0)
    {
        --s_SpawnBudget;
        // Cleared before the call, so later updates of this part do not spawn again.
        m_Spawn = Ref<GameObject>();
        world().Instantiate(*prototype, &transform());
    }
    // An object listed twice is flipped twice and ends as it began.
    for (const Ref<GameObject>& other : m_Others)
        if (GameObject* go = other.Get())
            go->SetActive(!go->activeSelf());
}
} // namespace Engine::Fuzz

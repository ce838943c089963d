#pragma once
// A place where a tank is put, with a trigger zone that counts the tanks inside it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

namespace Vostrel::Map
{
class SpawnPoint : public Engine::Behaviour
{
public:
    // Where and facing where a tank is put; the spawn point's own transform when unset.
    Engine::Ref<Engine::Transform> m_SpawnPointTransform;

    static void Reflect(Engine::Fields<SpawnPoint>& f)
    {
        f.Field("m_SpawnPointTransform", &SpawnPoint::m_SpawnPointTransform);
    }

    Engine::Transform& spawnPointTransform();
    bool isEmptyZone() const { return !m_IsDirty && m_NumberOfTanksInZone == 0; }
    bool isDirty() const { return m_IsDirty; }
    int numberOfTanksInZone() const { return m_NumberOfTanksInZone; }
    void SetDirty() { m_IsDirty = true; }
    // One tank fewer (never below 0); a tank arriving or leaving clears the dirty mark.
    void Decrement();
    void Cleanup();

protected:
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

private:
    bool m_IsDirty = false;
    int m_NumberOfTanksInZone = 0;
};
} // namespace Vostrel::Map

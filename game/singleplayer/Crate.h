#pragma once
// A prize crate of the shooting range: an NPC carrying one decoration in a colour the player
// lacks, flown along the crate path. Shot open, it drops the decoration and bursts twice.
#include "data/TankDecorationDefinition.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "singleplayer/Npc.h"

#include <glm/vec3.hpp>
#include <optional>

namespace Vostrel::SinglePlayer
{
class Crate : public Npc
{
public:
    Engine::Ref<Engine::MeshRenderer> m_StickerRenderer;
    Engine::Ref<Engine::MeshRenderer> m_PaintRenderer;
    float m_SmoothMovementTime = 0.1f;
    float m_TorqueStrength = 1;

    static void Reflect(Engine::Fields<Crate>& f)
    {
        f.Base<Npc>()
            .Field("m_StickerRenderer", &Crate::m_StickerRenderer)
            .Field("m_PaintRenderer", &Crate::m_PaintRenderer)
            .Field("m_SmoothMovementTime", &Crate::m_SmoothMovementTime)
            .Field("m_TorqueStrength", &Crate::m_TorqueStrength);
    }

    const Data::TankDecorationDefinition& cratePrize() const { return m_CratePrize; }
    int decorationMaterialIndex() const { return m_DecorationMaterialIndex; }
    void SetDecorationMaterialIndex(int index) { m_DecorationMaterialIndex = index; }
    float movementProgress() const { return m_MovementProgress; }
    void SetMovementProgress(float progress) { m_MovementProgress = progress; }

    void SetupCrate(const Data::TankDecorationDefinition& contents);
    void MoveTo(const glm::vec3& target);

protected:
    void OnDied() override;

private:
    void DropPrize();

    Engine::Ref<Engine::Rigidbody> m_CachedRigidbody;
    glm::vec3 m_Vel{0.0f};
    Data::TankDecorationDefinition m_CratePrize;
    int m_DecorationMaterialIndex = 0;
    float m_MovementProgress = 0;
};
} // namespace Vostrel::SinglePlayer

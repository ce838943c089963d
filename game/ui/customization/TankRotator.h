#pragma once
// The turntable of the customisation preview: holds the shown tank model as its child, spins
// it, turns it under a drag and keeps an orthographic camera framed on it. It stands away
// from the menu, on a layer only its own camera draws.
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "match/utilities/Singleton.h"
#include "render/Camera.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Routine.h"

#include <glm/vec3.hpp>

namespace Vostrel::TankControllers
{
class TankDisplay;
}

namespace Vostrel::UI
{
class TankRotator : public Utilities::Singleton<TankRotator>
{
public:
    float m_XRotationFactor = 0.5f;          // degrees of yaw per pixel of drag
    float m_XAnimatingRotationSpeed = 20.0f; // degrees per second
    Engine::Ref<Engine::Camera> m_TankDrawingCamera;
    float m_CameraSizePadding = 0.2f;
    float m_CamMovementSmoothing = 2.0f;
    float m_CamSizeSmoothing = 1.0f;
    float m_TankOffsetFactor = 0.3f;
    bool m_IsAutomaticallySpinning = true;
    float m_StartingYRotation = 0;
    float m_YRotationDirection = 1;

    static void Reflect(Engine::Fields<TankRotator>& f);

    void LoadModelForTankIndex(int definitionIndex);
    void LoadDecorationForIndex(int definitionIndex, int materialIndex);
    void ChangeTankModel(const Engine::GameObject& modelTemplate);
    // The profile's tank, decoration and colour: what a screen leaves behind unconfirmed goes.
    void LoadProfileSelection();
    void BeginDrag();
    void DragRotation(float startMouseX, float currentMouseX);
    void EndDrag(float startMouseX, float currentMouseX);
    void SetYRotation(float y);
    float yRotation() const;

    TankControllers::TankDisplay* currentTankDisplay() const { return m_CurrentTankDisplay.Get(); }

    void Update() override;

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine LoadSelectedTank();
    void FrameCamera();

    glm::vec3 m_CameraOffset{0.0f};
    glm::vec3 m_CurrentCamTarget{0.0f};
    glm::vec3 m_CamTargetVel{0.0f};
    float m_CamSizeVel = 0;
    Engine::Ref<TankControllers::TankDisplay> m_CurrentTankDisplay;
};
} // namespace Vostrel::UI

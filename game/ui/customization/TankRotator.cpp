/*
 * Keeps one tank model on a stage, dresses it and frames a camera on it. At start a routine waits
 * for the daily unlocks and loads the profile's tank; later the screens load a model first and its
 * decoration second, because the decoration hangs on the display that a model change replaces.
 * Update frames the camera and then spins the stage, except between BeginDrag and EndDrag. Loading
 * a decoration can also write to the profile, when the requested choice cannot be used.
 */
#include "ui/customization/TankRotator.h"

#include "core/Format.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "render/RenderBounds.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "tank/Decoration.h"
#include "tank/TankDisplay.h"
#include "ui/customization/TankSelector.h"

#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::TankRotator, "TankRotator");

namespace Vostrel::UI
{
using Data::PlayerDataManager;

void TankRotator::Reflect(Engine::Fields<TankRotator>& f)
{
    f.Field("m_XRotationFactor", &TankRotator::m_XRotationFactor)
        .Field("m_XAnimatingRotationSpeed", &TankRotator::m_XAnimatingRotationSpeed)
        .Field("m_TankDrawingCamera", &TankRotator::m_TankDrawingCamera)
        .Field("m_CameraSizePadding", &TankRotator::m_CameraSizePadding)
        .Field("m_CamMovementSmoothing", &TankRotator::m_CamMovementSmoothing)
        .Field("m_CamSizeSmoothing", &TankRotator::m_CamSizeSmoothing)
        .Field("m_TankOffsetFactor", &TankRotator::m_TankOffsetFactor)
        .Field("m_IsAutomaticallySpinning", &TankRotator::m_IsAutomaticallySpinning)
        .Field("m_YRotationDirection", &TankRotator::m_YRotationDirection);
}

void TankRotator::Awake()
{
    Singleton::Awake();
    // An instance that did not become the singleton sets up no camera state.
    if (s_Instance() != this)
        return;
    m_StartingYRotation = yRotation();
    if (m_TankDrawingCamera)
    {
        Engine::Transform& cam = m_TankDrawingCamera->transform();
        m_CurrentCamTarget = transform().position();
        const glm::vec3 forward = cam.forward();
        // Keeps only the camera's distance along its view axis. With the stage at the origin,
        // forward (0, 0, 1) and the camera at (3, 0, -10), the dot product is 10 and the offset
        // (0, 0, -10): the sideways 3 is dropped, which puts the target in the middle of the view.
        m_CameraOffset = forward * glm::dot(m_CurrentCamTarget - cam.position(), forward) * -1.0f;
    }
}

void TankRotator::Start()
{
    StartRoutine(LoadSelectedTank());
}

Engine::Routine TankRotator::LoadSelectedTank()
{
    // The trial item decides what may be shown; without a daily manager nothing is on trial.
    while (Data::DailyUnlockManager::s_Instance() && !Data::DailyUnlockManager::s_Instance()->IsInitialized())
        co_await Engine::Wait::Frames{1};
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    if (!profile || !library)
        co_return;
    int tank = profile->selectedTank();
    // A selected tank may have been a trial that is now over. It is replaced in the profile too,
    // so that the other screens start from the tank on the stage.
    if (!TankSelector::IsTankUsable(tank))
    {
        profile->SetSelectedTank(0);
        tank = 0;
    }
    LoadModelForTankIndex(tank);
}

void TankRotator::LoadModelForTankIndex(int definitionIndex)
{
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    // A bad index leaves the present model standing, as does a definition without a display
    // template further down.
    if (!library || definitionIndex < 0 || definitionIndex >= library->GetNumberOfDefinitions())
    {
        Engine::Log::Warning(Engine::Format("No tank model for index {0}", definitionIndex));
        return;
    }
    const Data::TankTypeDefinition tank = library->GetTankDataForIndex(definitionIndex);
    if (tank.displayTemplate)
        ChangeTankModel(*tank.displayTemplate);
}

namespace
{
// The stage's layer is the one only the preview camera draws.
void SetLayerOfHierarchy(Engine::GameObject& object, int layer)
{
    object.SetLayer(layer);
    Engine::Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i)
        SetLayerOfHierarchy(t.GetChild(i).gameObject(), layer);
}
} // namespace

void TankRotator::ChangeTankModel(const Engine::GameObject& modelTemplate)
{
    if (transform().childCount() > 0)
    {
        Engine::GameObject& old = transform().GetChild(0).gameObject();
        old.SetActive(false); // out of the bounds at once; the object itself goes at the frame's end
        // Destruction waits for the frame's end, so without detaching the old model would still be
        // child 0 and a second change in the same frame would remove it again instead of the newer
        // one.
        old.transform().SetParent(nullptr);
        world().Destroy(old);
    }
    Engine::GameObject& model =
        world().Instantiate(modelTemplate, transform().position(), transform().rotation());
    model.transform().SetLocalScale(transform().localScale());
    model.transform().SetParent(&transform(), true);
    SetLayerOfHierarchy(model, gameObject().layer());
    // Must be set before the decoration is loaded below, which attaches to this display. It is
    // null for a model without a TankDisplay; framing and decorating are then skipped.
    m_CurrentTankDisplay = model.GetComponent<TankControllers::TankDisplay>();
    if (m_CurrentTankDisplay)
        m_CurrentTankDisplay->HideShadow();
    // A fresh model gets the profile's decoration. A screen previewing another one loads it
    // afterwards.
    if (const PlayerDataManager* profile = PlayerDataManager::s_Instance())
        LoadDecorationForIndex(profile->selectedDecoration(),
                               profile->GetSelectedMaterialForDecoration(profile->selectedDecoration()));
}

void TankRotator::LoadProfileSelection()
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (!profile)
        return;
    LoadModelForTankIndex(profile->selectedTank());
    // Needed although a model change dresses the tank itself: if the tank load returned early, the
    // old model is still there and may wear a previewed decoration.
    LoadDecorationForIndex(profile->selectedDecoration(),
                           profile->GetSelectedMaterialForDecoration(profile->selectedDecoration()));
}

void TankRotator::LoadDecorationForIndex(int definitionIndex, int materialIndex)
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    const Data::TankDecorationLibrary* library = Data::TankDecorationLibrary::s_Instance();
    if (!profile || !library || library->GetNumberOfDefinitions() == 0)
        return;
    // A saved decoration the library no longer holds falls back to "none".
    if (definitionIndex < 0 || definitionIndex >= library->GetNumberOfDefinitions())
    {
        // Only a stored index is reset; an invalid one that came from elsewhere leaves the
        // profile's choice as it is.
        if (profile->selectedDecoration() == definitionIndex)
            profile->SetSelectedDecoration(0);
        definitionIndex = 0;
        materialIndex = -1;
    }
    const Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    const int trialColour = daily ? daily->GetTempUnlockedColour() : -1;
    auto usable = [&](int c)
    { return profile->IsColourUnlockedForDecoration(definitionIndex, c) || c == trialColour; };
    const int colours = library->GetMaterialQuantityForIndex(definitionIndex);
    if (colours > 0 && !usable(materialIndex))
    {
        // The lowest usable colour wins: with 4 colours, only 2 usable and 0 requested, the loop
        // stops at found = 2, which is shown and stored as this decoration's colour.
        int found = -1;
        for (int c = 0; c < colours && found < 0; ++c)
            if (usable(c))
                found = c;
        if (found >= 0)
        {
            profile->SetSelectedMaterialForDecoration(definitionIndex, found);
            materialIndex = found;
        }
        else
        {
            profile->SetSelectedDecoration(0);
            // Has to run before definitionIndex becomes 0, since the colour reset belongs to the
            // decoration being given up.
            profile->SetSelectedMaterialForDecoration(definitionIndex, 0);
            definitionIndex = 0;
            materialIndex = -1;
        }
    }
    // The profile corrections above apply even with no model on the stage; only the attaching
    // needs one.
    if (!m_CurrentTankDisplay)
        return;
    m_CurrentTankDisplay->SetTankDecoration(definitionIndex, materialIndex, true);
    // The decoration comes on its template's layer, which the preview camera does not draw.
    for (const auto& decoration : m_CurrentTankDisplay->attachedDecorations())
        if (decoration)
            SetLayerOfHierarchy(decoration->gameObject(), gameObject().layer());
}

float TankRotator::yRotation() const
{
    return transform().localEulerAngles().y;
}

void TankRotator::SetYRotation(float y)
{
    const glm::vec3 euler = transform().localEulerAngles();
    transform().SetLocalRotation(Engine::Mathf::Euler(euler.x, y, euler.z));
}

void TankRotator::BeginDrag()
{
    // Update would otherwise keep turning the stage against the drag.
    m_IsAutomaticallySpinning = false;
    m_StartingYRotation = yRotation();
}

void TankRotator::DragRotation(float startMouseX, float currentMouseX)
{
    // Measured from the yaw saved by BeginDrag: from 90 degrees, a drag from x 400 to 300 at
    // factor 0.5 gives 90 + 100 * 0.5 = 140.
    SetYRotation(m_StartingYRotation + (startMouseX - currentMouseX) * m_XRotationFactor);
}

void TankRotator::EndDrag(float startMouseX, float currentMouseX)
{
    m_IsAutomaticallySpinning = true;
    // The spin carries on the way the drag went: 400 to 300 gives -1, and since Update subtracts
    // the product, yaw goes on rising as it did under the drag.
    m_YRotationDirection = Engine::Mathf::Sign(currentMouseX - startMouseX);
}

void TankRotator::Update()
{
    FrameCamera();
    if (m_IsAutomaticallySpinning)
        SetYRotation(yRotation() -
                     m_XAnimatingRotationSpeed * Engine::Time::deltaTime() * m_YRotationDirection);
}

void TankRotator::FrameCamera()
{
    if (!m_TankDrawingCamera || !m_CurrentTankDisplay)
        return;
    const float yaw = yRotation();
    // Measured at a fixed yaw because the box is aligned to the world axes: a 2 by 4 hull would
    // fill about 4.2 by 4.2 at 45 degrees, and the zoom would pulse with the spin.
    SetYRotation(180);
    const std::optional<Engine::Bounds> bounds =
        Engine::RenderBounds::OfHierarchy(m_CurrentTankDisplay->gameObject());
    if (bounds)
    {
        Engine::Camera& camera = *m_TankDrawingCamera;
        const glm::vec3 size = bounds->extents * 2.0f;
        // The diagonal is the widest the box can appear at any yaw: 3 by 4 gives 5.
        const float footprint = glm::length(glm::vec2(size.x, size.z));
        // A w of 0 applies the camera's rotation without its position. Dropping the depth part
        // leaves the height as seen on screen: 2 units under a camera pitched by 60 degrees show
        // as 1.
        const glm::vec3 up = glm::vec3(camera.worldToCameraMatrix() * glm::vec4(0, size.y, 0, 0));
        const float height = glm::length(glm::vec2(up.x, up.y));
        // Orthographic size is half the view's height, so the width is first divided by the
        // aspect: footprint 5, aspect 2, height 1 and padding 0.2 give 2.5 * 0.5 + 0.2 = 1.45.
        const float target = std::max(footprint / camera.aspect(), height) * 0.5f + m_CameraSizePadding;
        // Unscaled, unlike the spin, so the framing still settles while game time is slowed or
        // stopped.
        const float dt = Engine::Time::unscaledDeltaTime();
        camera.SetOrthographicSize(Engine::Mathf::SmoothDamp(camera.orthographicSize(), target, m_CamSizeVel,
                                                             m_CamSizeSmoothing, 1e9f, dt));
        // At factor 0.3 the stage counts for 30 percent and the box centre for 70: heights 0 and 1
        // give 0.7.
        const glm::vec3 p =
            transform().position() * m_TankOffsetFactor + bounds->center * (1 - m_TankOffsetFactor);
        // The target's x is held at world 0; only y and z follow the model. The velocity member
        // carries over between frames and belongs to this damping alone.
        m_CurrentCamTarget = Engine::Mathf::SmoothDamp(m_CurrentCamTarget, glm::vec3(0, p.y, p.z),
                                                       m_CamTargetVel, m_CamMovementSmoothing, 1e9f, dt);
        camera.transform().SetPosition(m_CurrentCamTarget + m_CameraOffset);
    }
    // Done with or without bounds, as staying at 180 would undo the spin and the drag.
    SetYRotation(yaw);
}
} // namespace Vostrel::UI

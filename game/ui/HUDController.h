/*
 * Keeps three kinds of state apart: references and tuning values set in the editor, the bound tank
 * with its event handles, and the running values of the animations. The public Update handlers are
 * what the tank's events call, while the private ones taking now or dt advance the animations once
 * per frame. The pad methods only move a target opacity or positions, and the frame update eases
 * the opacity towards that target.
 */
#pragma once
// The in-match overlay of the local tank: health and shield, damage flash, nitro and special
// ammunition gauges, the pick-up notice, the mode's score panel and the touch pad. It listens
// to the local tank's events and only displays.
#include "core/Color.h"
#include "core/Event.h"
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace Engine
{
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
namespace UI
{
class Canvas;
class CanvasGroup;
class Image;
class Outline;
class Text;
} // namespace UI
} // namespace Engine

namespace Vostrel::TankControllers
{
class TankManager;
class TankMovement;
class TankShooting;
class TankHealth;
} // namespace Vostrel::TankControllers

namespace Vostrel::UI
{
class HUDMultiplayerScore;

class HUDController : public Utilities::Singleton<HUDController>
{
public:
    // The count that fills the radial gauge completely.
    static constexpr int MAX_AMMO = 5;

    // Carries the state passed to SetHudEnabled, after the parent or canvas has been switched.
    Engine::Event<bool> enabledCanvas;

    // ---- editor-set ----
    Engine::Ref<Engine::Transform> m_ScoreAnchor;
    Engine::Ref<Engine::UI::Text> m_PickupInfoText;
    // Seconds from pick-up to hiding the notice.
    float m_PickupInfoTimeout = 2;
    // Also counted from the pick-up, not from the end: 1.5 of 2 leaves a fade of half a second.
    float m_PickupFadeStartTime = 1.5f;
    Engine::Ref<Engine::UI::Image> m_HealthSlider;
    Engine::Ref<Engine::UI::Image> m_HealthIcon;
    Engine::Ref<Engine::UI::Image> m_ShieldSlider;
    // Added to the normal scale of 1, so 0.5 starts the pulse at 1.5 times the size.
    float m_PulseScaleAdd = 0.5f;
    // Scale lost per second.
    float m_HealthPulseRate = 0.2f;
    // Upper end of the outline distance; the cycle starts at 1, so only values above 1 give a
    // visible range.
    float m_ShieldOutlineJitterMax = 2;
    float m_ShieldOutlineJitterRate = 2;
    Engine::Color m_ShieldOutlineMaxColor{0.3f, 0.75f, 1.0f, 1.0f};
    Engine::Ref<Engine::UI::CanvasGroup> m_DamageFlashGroup;
    float m_MaxFlashAlpha = 0.5f;
    Engine::Ref<Engine::UI::Image> m_NitroSlider;
    Engine::Ref<Engine::GameObject> m_NitroDisplayParent;
    Engine::Ref<Engine::GameObject> m_AmmoDisplayParent;
    Engine::Ref<Engine::UI::Image> m_AmmoIcon;
    Engine::Ref<Engine::UI::Image> m_RadialAmmoCount;
    // Optional: without it, SetHudEnabled toggles the canvas component instead.
    Engine::Ref<Engine::GameObject> m_HudParent;
    Engine::Ref<Engine::AudioClip> m_CurrencyPickupSound;
    Engine::Ref<Engine::AudioClip> m_PickupSound;
    // Gap between the pad and the screen edges, also taken off both sides of the pad's size.
    float m_VPadBuffer = 15;
    Engine::Ref<Engine::UI::Image> m_VPadMain;
    Engine::Ref<Engine::UI::Image> m_VPadHeldPos;
    Engine::Ref<Engine::UI::CanvasGroup> m_VPadGroup;
    float m_DefaultOpacity = 0.3f;
    float m_HeldOpacity = 0.65f;
    // Alpha change per second.
    float m_OpacityChangeSpeed = 2;

    static void Reflect(Engine::Fields<HUDController>& f);

    // Can be called again for another tank; the handlers on the previous one are removed first.
    void InitHudPlayer(TankControllers::TankManager& playerTank);
    void SetHudEnabled(bool enabled);
    // May return null; see the conditions on settings and mode in the definition.
    HUDMultiplayerScore* CreateScoreDisplay();
    void PlayInterfaceAudio(Engine::AudioClip* clip);

    void UpdateAmmo(int count);
    void UpdateShellInfo(int index);
    void UpdateHealth(float ratio);
    void UpdateShield(float ratio);
    void OnPlayerDeath();
    void OnPlayerRespawn();
    void UpdateNitro(float ratio);
    void OnPickupTextChanged(const std::string& name);
    void UpdatePickUpCurrency(int amount);

    void ShowVPad(float horizontalArea, float verticalArea);
    void HideVPad();
    void UpdateVPad(glm::vec2 vPadCenter, glm::vec2 vPadHeldPosition, bool held);
    // Sets only the target; the visible alpha follows over the next frames.
    void SetVPadHeld() { m_DesiredOpacity = m_HeldOpacity; }
    void SetVPadReleased() { m_DesiredOpacity = m_DefaultOpacity; }

    // ---- read by tests and the touch input ----
    TankControllers::TankManager* tankManager() const { return m_TankManager.Get(); }
    float healthPulseScale() const { return m_HealthPulseScale; }
    float flashAlpha() const { return m_FlashAlpha; }
    float desiredOpacity() const { return m_DesiredOpacity; }
    bool shieldOutlineJitter() const { return m_ShieldOutlineJitter; }
    const glm::vec3& vPadDefault() const { return m_VPadDefault; }
    bool hudEnabled() const { return m_HudEnabled; }

    void Update() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void UpdatePickupNotice(float now);
    void UpdateHealthPulse(float dt);
    void UpdateShieldJitter(float dt);
    void UpdateDamageFlash(float dt);
    void UpdateVPadOpacity(float dt);

    Engine::Ref<TankControllers::TankManager> m_TankManager;
    Engine::Ref<TankControllers::TankMovement> m_Movement;
    Engine::Ref<TankControllers::TankShooting> m_Shooting;
    Engine::Ref<TankControllers::TankHealth> m_Health;
    // One handle per subscription made in InitHudPlayer. A new event needs a handle here, an Add
    // there and a Remove in Unsubscribe.
    struct Subscriptions
    {
        Engine::EventHandle ammo = 0, shell = 0, health = 0, shield = 0, death = 0, reset = 0, nitro = 0,
                            pickup = 0, currency = 0;
    } m_Handles;

    // Absolute times on the game clock, not durations; both are set at each pick-up.
    float m_NextPickupInfoTimeout = 0;
    float m_PickupFadeTime = 0;
    Engine::Color m_BaseInfoTextColor = Engine::Color::white;
    Engine::Ref<Engine::UI::Outline> m_HealthIconOutline;
    // Colour the health icon returns to once the shield is gone; Start reads the real value.
    Engine::Color m_BaseHealthColor = Engine::Color::white;
    glm::vec2 m_BaseHealthOutlineThickness{1.0f, -1.0f};
    // 1 means no pulse is running.
    float m_HealthPulseScale = 1;
    // Outline distance in both axes, cycling from 1 to m_ShieldOutlineJitterMax; it is not reset
    // between shields.
    float m_CurrentShieldJitter = 1;
    bool m_ShieldOutlineJitter = false;
    float m_FlashAlpha = 0;
    Engine::Ref<Engine::UI::Canvas> m_HudCanvas;
    Engine::Ref<Engine::AudioSource> m_AudioSource;
    // Holds at most one clip, emptied when the next frame plays it.
    Engine::Ref<Engine::AudioClip> m_QueuedSound;
    // Resting centre of the pad in screen pixels, already mirrored for left-handed players.
    glm::vec3 m_VPadDefault{0.0f};
    float m_DesiredOpacity = 0.3f;
    // Last state requested, recorded even if there is no parent or canvas to switch.
    bool m_HudEnabled = false;
    bool m_Remembered = false;
};
} // namespace Vostrel::UI

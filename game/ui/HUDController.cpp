/*
 * Turns the local tank's events into overlay changes and animates them over time. InitHudPlayer
 * binds one tank and stores an event handle per subscription. The handlers write gauges at once,
 * but for flash, pulse, jitter and the notice they only set state that Update then plays out frame
 * by frame. SetHudEnabled is the common switch for visibility: binding and death hide the overlay,
 * a player reset shows it, and listeners of enabledCanvas hear of each call. The touch pad is
 * separate from the tank: ShowVPad computes its resting place, which UpdateVPad later relies on.
 */
#include "ui/HUDController.h"

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/SpecialProjectileLibrary.h"
#include "input/Input.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/HUDMultiplayerScore.h"
#include "ui/Image.h"
#include "ui/Outline.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::HUDController, "HUDController");

// Covers the members under the header's editor-set heading; handles, timers and remembered base
// values are runtime state and stay out.
void HUDController::Reflect(Engine::Fields<HUDController>& f)
{
    f.Field("m_ScoreAnchor", &HUDController::m_ScoreAnchor)
        .Field("m_PickupInfoText", &HUDController::m_PickupInfoText)
        .Field("m_PickupInfoTimeout", &HUDController::m_PickupInfoTimeout)
        .Field("m_PickupFadeStartTime", &HUDController::m_PickupFadeStartTime)
        .Field("m_HealthSlider", &HUDController::m_HealthSlider)
        .Field("m_HealthIcon", &HUDController::m_HealthIcon)
        .Field("m_ShieldSlider", &HUDController::m_ShieldSlider)
        .Field("m_PulseScaleAdd", &HUDController::m_PulseScaleAdd)
        .Field("m_HealthPulseRate", &HUDController::m_HealthPulseRate)
        .Field("m_ShieldOutlineJitterMax", &HUDController::m_ShieldOutlineJitterMax)
        .Field("m_ShieldOutlineJitterRate", &HUDController::m_ShieldOutlineJitterRate)
        .Field("m_ShieldOutlineMaxColor", &HUDController::m_ShieldOutlineMaxColor)
        .Field("m_DamageFlashGroup", &HUDController::m_DamageFlashGroup)
        .Field("m_MaxFlashAlpha", &HUDController::m_MaxFlashAlpha)
        .Field("m_NitroSlider", &HUDController::m_NitroSlider)
        .Field("m_NitroDisplayParent", &HUDController::m_NitroDisplayParent)
        .Field("m_AmmoDisplayParent", &HUDController::m_AmmoDisplayParent)
        .Field("m_AmmoIcon", &HUDController::m_AmmoIcon)
        .Field("m_RadialAmmoCount", &HUDController::m_RadialAmmoCount)
        .Field("m_HudParent", &HUDController::m_HudParent)
        .Field("m_CurrencyPickupSound", &HUDController::m_CurrencyPickupSound)
        .Field("m_PickupSound", &HUDController::m_PickupSound)
        .Field("m_VPadBuffer", &HUDController::m_VPadBuffer)
        .Field("m_VPadMain", &HUDController::m_VPadMain)
        .Field("m_VPadHeldPos", &HUDController::m_VPadHeldPos)
        .Field("m_VPadGroup", &HUDController::m_VPadGroup)
        .Field("m_DefaultOpacity", &HUDController::m_DefaultOpacity)
        .Field("m_HeldOpacity", &HUDController::m_HeldOpacity)
        .Field("m_OpacityChangeSpeed", &HUDController::m_OpacityChangeSpeed);
}

void HUDController::Awake()
{
    Singleton::Awake();
    // Makes the target equal the default before any frame runs, so the pad does not drift towards
    // the member's initial 0.3 when the scene sets another opacity.
    m_DesiredOpacity = m_DefaultOpacity;
}

void HUDController::Start()
{
    // The colours and outline thickness found here become the baseline that the notice fade and
    // the end of a shield return to, so they are read before this object's first Update animates
    // them.
    if (m_PickupInfoText)
        m_BaseInfoTextColor = m_PickupInfoText->color();
    if (m_HealthIcon)
    {
        m_BaseHealthColor = m_HealthIcon->color();
        m_HealthIconOutline = m_HealthIcon->GetComponent<Engine::UI::Outline>();
        if (m_HealthIconOutline)
            m_BaseHealthOutlineThickness = m_HealthIconOutline->effectDistance();
    }
    // Until this lookup has run, PlayInterfaceAudio has no source and stays silent.
    m_AudioSource = GetComponentInChildren<Engine::AudioSource>(true);
    m_HudCanvas = GetComponentInChildren<Engine::UI::Canvas>(true);
    m_Remembered = true;
    // A tank bound before the first frame keeps the state InitHudPlayer left.
    if (!m_TankManager)
        SetHudEnabled(false);
    // Both gauges start hidden; UpdateNitro and UpdateAmmo bring them up on the first value above
    // zero.
    if (m_NitroDisplayParent)
        m_NitroDisplayParent->SetActive(false);
    if (m_AmmoDisplayParent)
        m_AmmoDisplayParent->SetActive(false);
}

void HUDController::OnDestroy()
{
    // The handlers capture this, so they have to leave the tank's events before the object goes
    // away.
    Unsubscribe();
    Singleton::OnDestroy();
}

// Switches the HUD parent if one is set, otherwise the canvas. The canvas is looked up on the spot
// when Start has not cached it yet, since InitHudPlayer can call this earlier.
void HUDController::SetHudEnabled(bool enabled)
{
    m_HudEnabled = enabled;
    if (m_HudParent)
        m_HudParent->SetActive(enabled);
    else if (Engine::UI::Canvas* canvas =
                 m_HudCanvas ? m_HudCanvas.Get() : GetComponentInChildren<Engine::UI::Canvas>(true))
        canvas->SetEnabled(enabled);
    // Raised on every call, even when the state does not change; HUDSinglePlayer restarts its
    // bonus row fade on true.
    if (enabledCanvas.HasHandlers())
        enabledCanvas(enabled);
    // A notice on screen is dropped in both directions, so one from before a death does not
    // reappear at respawn.
    if (m_PickupInfoText)
        m_PickupInfoText->gameObject().SetActive(false);
}

// ---- the local tank ----

void HUDController::InitHudPlayer(TankControllers::TankManager& playerTank)
{
    // Has to come before the refs below are overwritten, because the old handlers are removed
    // through the old refs. On the first call those refs are empty and nothing is removed.
    Unsubscribe();
    m_TankManager = &playerTank;
    m_Movement = playerTank.movement();
    m_Shooting = playerTank.shooting();
    m_Health = playerTank.health();
    // The component refs are optional: a tank without shooting, health or movement just leaves the
    // matching gauges without updates.
    if (m_Shooting)
    {
        m_Handles.ammo = m_Shooting->ammoQtyChanged.Add([this](int n) { UpdateAmmo(n); });
        m_Handles.shell = m_Shooting->overrideShellChanged.Add([this](int i) { UpdateShellInfo(i); });
    }
    if (m_Health)
    {
        m_Handles.health = m_Health->healthChanged.Add([this](float r) { UpdateHealth(r); });
        m_Handles.shield = m_Health->shieldChanged.Add([this](float r) { UpdateShield(r); });
        m_Handles.death = m_Health->playerDeath.Add([this] { OnPlayerDeath(); });
        m_Handles.reset = m_Health->playerReset.Add([this] { OnPlayerRespawn(); });
    }
    if (m_Movement)
        m_Handles.nitro = m_Movement->nitroChanged.Add([this](float r) { UpdateNitro(r); });
    m_Handles.pickup =
        playerTank.onPickupCollected.Add([this](const std::string& name) { OnPickupTextChanged(name); });
    m_Handles.currency =
        playerTank.onCurrencyChanged.Add([this](int amount) { UpdatePickUpCurrency(amount); });
    // The overlay stays hidden after binding until playerReset fires or a caller enables it.
    SetHudEnabled(false);
}

// Removes each handler from the component it was added to, then zeroes the handles. The refs are
// kept; InitHudPlayer replaces them with those of the next tank.
void HUDController::Unsubscribe()
{
    if (m_Shooting)
    {
        m_Shooting->ammoQtyChanged.Remove(m_Handles.ammo);
        m_Shooting->overrideShellChanged.Remove(m_Handles.shell);
    }
    if (m_Health)
    {
        m_Health->healthChanged.Remove(m_Handles.health);
        m_Health->shieldChanged.Remove(m_Handles.shield);
        m_Health->playerDeath.Remove(m_Handles.death);
        m_Health->playerReset.Remove(m_Handles.reset);
    }
    if (m_Movement)
        m_Movement->nitroChanged.Remove(m_Handles.nitro);
    if (m_TankManager)
    {
        m_TankManager->onPickupCollected.Remove(m_Handles.pickup);
        m_TankManager->onCurrencyChanged.Remove(m_Handles.currency);
    }
    m_Handles = {};
}

// Instantiates the mode's score object under m_ScoreAnchor and returns the score component found
// in it. Returns null without settings, a mode or a score object. Each successful call creates
// another panel, so the caller should keep the result.
HUDMultiplayerScore* HUDController::CreateScoreDisplay()
{
    GameSettings* settings = GameSettings::s_Instance();
    const Rules::ModeDetails* mode = settings ? settings->mode() : nullptr;
    if (!mode || !mode->hudScoreObject())
        return nullptr;
    Engine::GameObject& panel = world().Instantiate(*mode->hudScoreObject(), m_ScoreAnchor.Get());
    return panel.GetComponentInChildren<HUDMultiplayerScore>(true);
}

void HUDController::PlayInterfaceAudio(Engine::AudioClip* clip)
{
    if (m_AudioSource && clip)
        m_AudioSource->PlayOneShot(Engine::Ref<Engine::AudioClip>(clip));
}

// ---- handlers ----

void HUDController::UpdateAmmo(int count)
{
    if (!m_AmmoDisplayParent)
        return;
    // Zero or less hides the whole gauge, and the fill is then left as it was. Otherwise it is a
    // share of MAX_AMMO: 3 rounds give 3 / 5 = 0.6. The cast prevents integer division.
    m_AmmoDisplayParent->SetActive(count > 0);
    if (count > 0 && m_RadialAmmoCount)
        m_RadialAmmoCount->SetFillAmount(static_cast<float>(count) / MAX_AMMO);
}

void HUDController::UpdateShellInfo(int index)
{
    // The index arrives from the host; one this device's library does not hold hides the icon
    // instead of throwing inside the tank's event.
    const Data::SpecialProjectileLibrary* library = Data::SpecialProjectileLibrary::s_Instance();
    // Valid indices run from 0 to the number of definitions minus one; the test has to precede the
    // lookup below. With an unknown index the radial gauge keeps its last colour.
    const bool known = library && index >= 0 && index < library->GetNumberOfDefinitions();
    if (m_AmmoIcon)
        m_AmmoIcon->gameObject().SetActive(known);
    if (!known)
        return;
    const Data::ProjectileDefinition definition = library->GetProjectileDataForIndex(index);
    if (m_AmmoIcon)
    {
        // A shell without a picture of its own keeps the HUD's generic one.
        if (definition.weaponIcon)
            m_AmmoIcon->SetTexture(definition.weaponIcon);
        m_AmmoIcon->SetColor(definition.weaponColor);
    }
    if (m_RadialAmmoCount)
        m_RadialAmmoCount->SetColor(definition.weaponColor);
}

void HUDController::UpdateHealth(float ratio)
{
    if (m_HealthSlider)
        m_HealthSlider->SetFillAmount(ratio);
    // Exactly full health only refills the bar. Any other ratio starts the flash and the pulse,
    // whichever way health moved.
    if (ratio == 1.0f)
        return;
    // Restarts the flash at its peak instead of adding to it, so rapid hits never exceed
    // m_MaxFlashAlpha.
    m_FlashAlpha = m_MaxFlashAlpha;
    if (m_DamageFlashGroup)
    {
        m_DamageFlashGroup->gameObject().SetActive(true);
        m_DamageFlashGroup->SetAlpha(m_FlashAlpha);
    }
    m_HealthPulseScale = 1 + m_PulseScaleAdd;
}

void HUDController::UpdateShield(float ratio)
{
    if (m_ShieldSlider)
        m_ShieldSlider->SetFillAmount(ratio);
    // While any shield is left the health icon borrows the shield bar's colour and its outline
    // pulses; at zero, colour, outline and flag all go back, since UpdateShieldJitter stops
    // writing and would leave the last pulse standing.
    if (ratio > 0)
    {
        if (m_HealthIcon && m_ShieldSlider)
            m_HealthIcon->SetColor(m_ShieldSlider->color());
        m_ShieldOutlineJitter = true;
        return;
    }
    if (m_HealthIcon)
        m_HealthIcon->SetColor(m_BaseHealthColor);
    if (m_HealthIconOutline)
    {
        m_HealthIconOutline->SetEffectColor(Engine::Color::black);
        m_HealthIconOutline->SetEffectDistance(m_BaseHealthOutlineThickness);
    }
    m_ShieldOutlineJitter = false;
}

void HUDController::OnPlayerDeath()
{
    SetHudEnabled(false);
}

void HUDController::OnPlayerRespawn()
{
    // With the alpha at zero the next Update switches the flash group off, so a flash from before
    // the death does not fade on into the new life.
    m_FlashAlpha = 0;
    SetHudEnabled(true);
}

void HUDController::UpdateNitro(float ratio)
{
    // The fill is skipped at zero because the gauge is hidden then anyway; it keeps its last value
    // until nitro returns.
    if (ratio > 0 && m_NitroSlider)
        m_NitroSlider->SetFillAmount(ratio);
    if (m_NitroDisplayParent)
        m_NitroDisplayParent->SetActive(ratio > 0);
}

void HUDController::OnPickupTextChanged(const std::string& name)
{
    if (m_PickupInfoText)
    {
        m_PickupInfoText->gameObject().SetActive(true);
        // An earlier notice may have been faded towards transparent, so full colour is restored
        // for the new text.
        m_PickupInfoText->SetColor(m_BaseInfoTextColor);
        m_PickupInfoText->SetText(name + " collected.");
    }
    // Queued for the next UpdatePickupNotice rather than played here, so several pick-ups before
    // that frame make one sound.
    m_QueuedSound = m_PickupSound;
    const float now = Engine::Time::time();
    // Both times count from the latest pick-up, so a new one restarts the notice. With the
    // defaults, a pick-up at 10 s starts fading at 11.5 s and disappears at 12 s.
    m_NextPickupInfoTimeout = now + m_PickupInfoTimeout;
    m_PickupFadeTime = now + m_PickupFadeStartTime;
}

void HUDController::UpdatePickUpCurrency(int amount)
{
    // Spending or an unchanged balance makes no sound.
    if (amount > 0)
        PlayInterfaceAudio(m_CurrencyPickupSound.Get());
}

// ---- every frame ----

void HUDController::Update()
{
    const float dt = Engine::Time::deltaTime();
    UpdatePickupNotice(Engine::Time::time());
    UpdateHealthPulse(dt);
    UpdateShieldJitter(dt);
    UpdateDamageFlash(dt);
    UpdateVPadOpacity(dt);
}

void HUDController::UpdatePickupNotice(float now)
{
    if (m_PickupInfoText && m_PickupInfoText->gameObject().activeSelf())
    {
        if (now >= m_PickupFadeTime)
        {
            Engine::Color clear = m_BaseInfoTextColor;
            clear.a = 0;
            const float span = m_NextPickupInfoTimeout - m_PickupFadeTime;
            // Runs from 1 at the start of the fade to 0 at the timeout: with a fade from 11.5 to
            // 12 s, 11.75 s gives 0.25 / 0.5 = 0.5, half the alpha. A fade start at or after the
            // timeout gives no positive span and must not be divided by.
            const float t = span > 0 ? (m_NextPickupInfoTimeout - now) / span : 0;
            m_PickupInfoText->SetColor(
                Engine::Color::Lerp(clear, m_BaseInfoTextColor, std::clamp(t, 0.0f, 1.0f)));
        }
        if (now >= m_NextPickupInfoTimeout)
            m_PickupInfoText->gameObject().SetActive(false);
    }
    if (m_QueuedSound)
    {
        PlayInterfaceAudio(m_QueuedSound.Get());
        m_QueuedSound.Reset();
    }
}

void HUDController::UpdateHealthPulse(float dt)
{
    if (m_HealthPulseScale <= 1)
        return;
    m_HealthPulseScale -= dt * m_HealthPulseRate;
    // Snaps the tail to exactly 1 so the early return above ends the pulse; the scale is still
    // written once below, leaving the icon at its normal size. From 1.5 at 0.2 per second this
    // takes about 2.45 s.
    if (m_HealthPulseScale <= 1.01f)
        m_HealthPulseScale = 1;
    if (m_HealthIcon)
        m_HealthIcon->transform().SetLocalScale(glm::vec3(m_HealthPulseScale));
}

void HUDController::UpdateShieldJitter(float dt)
{
    if (!m_ShieldOutlineJitter)
        return;
    // A sawtooth: the value climbs from 1 to the maximum and drops back to 1. With the defaults of
    // 2 and 2 one cycle lasts about half a second.
    m_CurrentShieldJitter += dt * m_ShieldOutlineJitterRate;
    if (m_CurrentShieldJitter > m_ShieldOutlineJitterMax)
        m_CurrentShieldJitter = 1;
    if (!m_HealthIconOutline)
        return;
    const float span = m_ShieldOutlineJitterMax - 1;
    // White at 1, the full shield colour at the maximum; halfway, at 1.5 of 2, t is 0.5 and the
    // two mix equally. A maximum of 1 or less skips the division.
    const float t = span > 0 ? (m_ShieldOutlineJitterMax - m_CurrentShieldJitter) / span : 0;
    m_HealthIconOutline->SetEffectColor(
        Engine::Color::Lerp(m_ShieldOutlineMaxColor, Engine::Color::white, t));
    m_HealthIconOutline->SetEffectDistance({m_CurrentShieldJitter, m_CurrentShieldJitter});
}

void HUDController::UpdateDamageFlash(float dt)
{
    if (!m_DamageFlashGroup || !m_DamageFlashGroup->gameObject().activeSelf())
        return;
    if (m_FlashAlpha > 0)
    {
        // Falls by one per second, so a peak of 0.5 lasts half a second. The frame that reaches
        // zero still draws alpha 0; the group is switched off on the next one.
        m_FlashAlpha = std::max(0.0f, m_FlashAlpha - dt);
        m_DamageFlashGroup->SetAlpha(m_FlashAlpha);
    }
    else
        m_DamageFlashGroup->gameObject().SetActive(false);
}

void HUDController::UpdateVPadOpacity(float dt)
{
    if (!m_VPadGroup)
        return;
    const float alpha = m_VPadGroup->alpha();
    const float gap = m_DesiredOpacity - alpha;
    if (std::abs(gap) <= std::numeric_limits<float>::epsilon())
        return;
    const float step = dt * m_OpacityChangeSpeed;
    // Moves at constant speed and lands on the target once the gap fits in one step, which avoids
    // overshooting back and forth. From 0.3 to 0.65 at speed 2 takes about 0.175 s.
    m_VPadGroup->SetAlpha(std::abs(gap) <= step ? m_DesiredOpacity : alpha + (gap > 0 ? step : -step));
}

// ---- the virtual pad ----

void HUDController::ShowVPad(float horizontalArea, float verticalArea)
{
    if (!m_VPadMain || !m_VPadHeldPos || !m_VPadGroup)
        return;
    m_VPadGroup->gameObject().SetActive(true);
    m_VPadGroup->SetAlpha(m_DefaultOpacity);
    m_DesiredOpacity = m_DefaultOpacity;
    const float width = static_cast<float>(Engine::Screen::width());
    // The pad is square, so the smaller of the two areas decides. On a 1920 by 1080 screen, areas
    // of 0.25 and 0.5 give min(480, 540) = 480, and a buffer of 15 puts the centre at 255, 255;
    // for left-handed players x becomes 1920 - 255 = 1665.
    const float m = std::min(width * horizontalArea, Engine::Screen::height() * verticalArea);
    m_VPadDefault = glm::vec3(m / 2 + m_VPadBuffer, m / 2 + m_VPadBuffer, 0);
    // Left-handed players get the pad on the right at once, not only after the first release.
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (profile && profile->isLeftyMode())
        m_VPadDefault.x = width - m_VPadDefault.x;
    if (Engine::UI::RectTransform* rect = m_VPadMain->rectTransform())
    {
        Engine::UI::Canvas* canvas = rect->canvas();
        const float scale = canvas ? canvas->rootCanvas()->scaleFactor() : 1;
        // Positions are in screen pixels but sizeDelta is in canvas units, hence the division. For
        // 480 pixels, scale 2 and buffer 15 the side is 240 - 30 = 210.
        const float side = m / scale - 2 * m_VPadBuffer;
        rect->SetSizeDelta({side, side});
    }
    // Places both images at the new resting position; the two zero vectors are ignored when held
    // is false.
    UpdateVPad({}, {}, false);
}

void HUDController::HideVPad()
{
    if (m_VPadGroup)
        m_VPadGroup->gameObject().SetActive(false);
}

// While held, both images go exactly where the caller says, without clamping; on release both
// return to m_VPadDefault, which is the screen origin until ShowVPad has run.
void HUDController::UpdateVPad(glm::vec2 vPadCenter, glm::vec2 vPadHeldPosition, bool held)
{
    if (!m_VPadMain || !m_VPadHeldPos)
        return;
    // Screen positions throughout, so the resting place holds at any canvas scale.
    if (held)
    {
        m_VPadMain->transform().SetPosition({vPadCenter, m_VPadDefault.z});
        m_VPadHeldPos->transform().SetPosition({vPadHeldPosition, m_VPadDefault.z - 0.01f});
        return;
    }
    m_VPadMain->transform().SetPosition(m_VPadDefault);
    m_VPadHeldPos->transform().SetPosition(m_VPadDefault);
}
} // namespace Vostrel::UI

/*
 * Holds the settings of a light and of the scene's ambient colour as plain data on components.
 * Setters just store a value; nothing here computes lighting or announces a change. The OnEnable
 * and OnDisable hooks make a component known to the renderer, and Reflect exposes its fields by
 * name.
 */
#pragma once
// A light: directional (shines along its object's forward axis), point or spot.
#include "core/Color.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Engine
{
enum class LightType : int
{
    Spot = 0,
    Directional = 1,
    Point = 2,
};

enum class LightShadows : int
{
    None = 0,
    Hard = 1,
    Soft = 2,
};

class Light final : public Behaviour
{
public:
    LightType type() const { return m_Type; }
    // No setter checks or clamps, so a negative range or intensity is kept as given.
    void SetType(LightType type) { m_Type = type; }
    Color color() const { return m_Color; }
    void SetColor(const Color& c) { m_Color = c; }
    float intensity() const { return m_Intensity; }
    void SetIntensity(float i) { m_Intensity = i; }
    float range() const { return m_Range; }
    void SetRange(float r) { m_Range = r; }
    float spotAngle() const { return m_SpotAngle; } // full cone angle, degrees
    void SetSpotAngle(float a) { m_SpotAngle = a; }
    LightShadows shadows() const { return m_Shadows; }
    void SetShadows(LightShadows s) { m_Shadows = s; }
    float shadowStrength() const { return m_ShadowStrength; }
    void SetShadowStrength(float s) { m_ShadowStrength = s; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Light>& f);

    LightType m_Type = LightType::Directional;
    Color m_Color = Color::white;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    // A full angle of 30 reaches 15 degrees to each side of the axis.
    float m_SpotAngle = 30.0f;
    LightShadows m_Shadows = LightShadows::None;
    float m_ShadowStrength = 1.0f;
};

// Scene-wide lighting: the ambient term (one per scene; the last enabled one counts).
class RenderSettings final : public Behaviour
{
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Fields<RenderSettings>& f);
    // Static, so the default ambient can be had without a RenderSettings in the scene.
    static Color DefaultAmbient() { return Color(0.32f, 0.34f, 0.40f, 1.0f); }

    Color m_AmbientLight = DefaultAmbient();
};
} // namespace Engine

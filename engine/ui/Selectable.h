#pragma once
// Base of the controls: interactable flag (combined with the groups above), colour
// tint of a target graphic by state, and hover / press tracking.
#include "core/ColorFields.h"
#include "scene/RefFields.h"
#include "ui/EventHandlers.h"
#include "ui/Graphic.h"

namespace Engine::UI
{
struct ColorBlock
{
    Color m_NormalColor = Color::white;
    Color m_HighlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color m_PressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color m_DisabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float m_ColorMultiplier = 1;

    static void Reflect(Fields<ColorBlock>& f)
    {
        f.Field("m_NormalColor", &ColorBlock::m_NormalColor)
            .Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor)
            .Field("m_PressedColor", &ColorBlock::m_PressedColor)
            .Field("m_DisabledColor", &ColorBlock::m_DisabledColor)
            .Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier);
    }
};

enum class Transition : int
{
    None = 0,
    ColorTint = 1,
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler
{
public:
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }
    // Its own flag and every group above allowing interaction.
    bool IsInteractable() const;
    Graphic* targetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g) { m_TargetGraphic = g; }
    bool isPressed() const { return m_Pressed; }
    bool isHovered() const { return m_Hovered; }
    // Chosen by a controller's directions (SelectionNavigator); shows the highlighted tint.
    bool isSelected() const { return m_Selected; }
    void SetSelected(bool selected) { m_Selected = selected; }
    // Whether a controller's directions may select it (false for on-screen controls a pad has
    // its own button for).
    bool navigable() const { return m_Navigable; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    // Applies the state colour to the target graphic (the draw pass calls it).
    void UpdateTint();

    static void Reflect(Fields<Selectable>& f)
    {
        f.Field("m_Interactable", &Selectable::m_Interactable)
            .Field("m_TargetGraphic", &Selectable::m_TargetGraphic)
            .Field("m_Transition", &Selectable::m_Transition)
            .Field("m_Colors", &Selectable::m_Colors)
            .Field("m_Navigable", &Selectable::m_Navigable);
    }

    bool m_Interactable = true;
    bool m_Navigable = true;
    Ref<Graphic> m_TargetGraphic;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;

protected:
    bool m_Pressed = false;
    bool m_Hovered = false;
    bool m_Selected = false;
};
} // namespace Engine::UI

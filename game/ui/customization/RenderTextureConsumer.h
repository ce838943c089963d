#pragma once
// Shows what the off-screen preview camera draws in a menu image, through one render texture
// shared by every consumer and sized to the image's rectangle on the screen.
#include "core/Event.h"
#include "core/Fields.h"
#include "render/Camera.h"
#include "render/Texture.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <memory>

namespace Vostrel::UI
{
class RenderTextureConsumer : public Engine::Behaviour
{
public:
    // The largest side the engine makes a render texture with.
    static constexpr int MAX_TEXTURE_SIDE = 8192;

    Engine::Ref<Engine::Camera> m_OffscreenCam;

    static void Reflect(Engine::Fields<RenderTextureConsumer>& f)
    {
        f.Field("m_OffscreenCam", &RenderTextureConsumer::m_OffscreenCam);
    }

    // A rectangle with no area (before the first layout, a minimised window) leaves the camera
    // off until it has one.
    void UpdateSize();
    static const std::shared_ptr<Engine::RenderTexture>& currentTexture() { return s_CurrentRt; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static void ReleaseShared(Engine::Camera* camera);

    static inline std::shared_ptr<Engine::RenderTexture> s_CurrentRt;
    Engine::Ref<Engine::UI::Image> m_Image;
    Engine::Ref<Engine::UI::RectTransform> m_Rect;
    Engine::Ref<Engine::UI::Canvas> m_Canvas;
    Engine::EventHandle m_SizeHandler = 0;
};
} // namespace Vostrel::UI

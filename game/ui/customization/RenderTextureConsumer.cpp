/*
 * Keeps one static render texture at the size of an image and connects it to the camera that draws
 * it and the image that shows it. OnEnable builds it at once and then rebuilds it whenever the
 * rectangle changes size. Because the texture is static, OnDisable compares it with the one on its
 * own image to tell whether it still belongs to this consumer.
 */
#include "ui/customization/RenderTextureConsumer.h"

#include "render/RenderSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::RenderTextureConsumer, "RenderTextureConsumer");

namespace Vostrel::UI
{
void RenderTextureConsumer::OnEnable()
{
    UpdateSize();
    if (!m_Rect)
        m_Rect = GetComponent<Engine::UI::RectTransform>();
    if (m_Rect && !m_SizeHandler)
        m_SizeHandler = m_Rect->rectSizeChanged.Add(
            [this]
            {
                // The handler may be called while the component is inactive, and must not take the
                // shared texture then.
                if (isActiveAndEnabled())
                    UpdateSize();
            });
}

void RenderTextureConsumer::OnDisable()
{
    if (m_Rect && m_SizeHandler)
        m_Rect->rectSizeChanged.Remove(m_SizeHandler);
    m_SizeHandler = 0;
    // Another consumer enabled first has taken the texture and camera over: they stay its own.
    if (s_CurrentRt && !(m_Image && m_Image->texture() == s_CurrentRt))
        return;
    ReleaseShared(m_OffscreenCam.Get());
    if (m_OffscreenCam)
        m_OffscreenCam->SetEnabled(false);
}

void RenderTextureConsumer::ReleaseShared(Engine::Camera* camera)
{
    if (!s_CurrentRt)
        return;
    // The camera lets go of the texture before it is released; a camera drawing to some other
    // target is left alone.
    if (camera && camera->targetTexture() == s_CurrentRt)
        camera->SetTargetTexture(nullptr);
    s_CurrentRt->Release();
    s_CurrentRt.reset();
}

void RenderTextureConsumer::UpdateSize()
{
    if (!m_Image)
        m_Image = GetComponent<Engine::UI::Image>();
    if (!m_Rect)
        m_Rect = GetComponent<Engine::UI::RectTransform>();
    if (!m_Canvas)
        m_Canvas = gameObject().GetComponentInParent<Engine::UI::Canvas>();

    // The old texture goes first, so each early return below leaves the image blank rather than
    // showing a released one.
    ReleaseShared(m_OffscreenCam.Get());
    if (m_Image)
        m_Image->SetTexture(nullptr);
    if (!m_OffscreenCam || !m_Image || !m_Rect)
        return;

    const float scale = m_Canvas ? m_Canvas->scaleFactor() : 1.0f;
    // Layout units become pixels: a width of 200.4 at scale 1.5 is 300.6, rounded to 301. A width
    // that rounds to 0 is refused below.
    const int width = static_cast<int>(std::lround(m_Rect->rect().width * scale));
    const int height = static_cast<int>(std::lround(m_Rect->rect().height * scale));
    if (width < 1 || height < 1 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE)
    {
        m_OffscreenCam->SetEnabled(false);
        return;
    }
    Engine::RenderTextureFormat format;
    format.width = width;
    format.height = height;
    format.depthBits = 16;
    // Keeps the sample count at 1 or more when anti-aliasing is reported as 0.
    format.samples = std::max(1, Engine::Render::antiAliasing());
    s_CurrentRt = std::make_shared<Engine::RenderTexture>(format);
    m_OffscreenCam->SetEnabled(true);
    m_OffscreenCam->SetTargetTexture(s_CurrentRt);
    m_Image->SetTexture(s_CurrentRt);
}
} // namespace Vostrel::UI

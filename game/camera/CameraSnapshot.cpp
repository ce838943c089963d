#include "camera/CameraSnapshot.h"

#include "app/DataDirectory.h"
#include "core/Log.h"
#include "input/Input.h"
#include "render/RenderSystem.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::CameraControl
{
ENGINE_REGISTER_COMPONENT(Vostrel::CameraControl::CameraSnapshot, "CameraSnapshot");

void CameraSnapshot::Update()
{
    if (Engine::Input::GetKeyUp(Engine::KeyCode::Space))
        TakeSnapshot();
}

std::string CameraSnapshot::TakeSnapshot()
{
    const std::string path =
        Engine::App::DataDirectory().string() + "/../SavedScreen" + std::to_string(m_PicCount) + ".png";
    // The render system copies the frame once it has been drawn, at the end of this frame.
    Engine::Render::CaptureScreenshot(path);
    Engine::Log::Debug("Saving screenie to " + path);
    ++m_PicCount;
    return path;
}
} // namespace Vostrel::CameraControl

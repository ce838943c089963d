#pragma once
// Development aid: releasing the space key saves the screen as "SavedScreen<n>.png" one
// folder above the data folder.
#include "core/Fields.h"
#include "scene/Behaviour.h"

#include <string>

namespace Vostrel::CameraControl
{
class CameraSnapshot : public Engine::Behaviour
{
public:
    static void Reflect(Engine::Fields<CameraSnapshot>&) {}

    // Where the next picture goes (and the count moves on).
    std::string TakeSnapshot();
    int picCount() const { return m_PicCount; }

public: // engine callbacks
    void Update() override;

private:
    int m_PicCount = 0;
};
} // namespace Vostrel::CameraControl

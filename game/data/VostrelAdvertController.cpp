#include "data/VostrelAdvertController.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Advertising::VostrelAdvertController, "VostrelAdvertController");

namespace Vostrel::Advertising
{
void VostrelAdvertController::StartAdvert(Callback, Callback, Callback)
{
    // No advert network behind this controller: the offer simply never completes.
}
} // namespace Vostrel::Advertising

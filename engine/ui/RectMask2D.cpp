/*
 * Makes the clipping component known to the component registry as "RectMask2D".
 */
#include "ui/RectMask2D.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Engine::UI::RectMask2D, "RectMask2D");

/*
 * Makes the outline effect known to the component registry as "Outline".
 */
#include "ui/Outline.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Engine::UI::Outline, "Outline");

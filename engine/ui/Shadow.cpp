/*
 * Registers Shadow under its component name; its behaviour is inline in the header.
 */
#include "ui/Shadow.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Engine::UI::Shadow, "Shadow");

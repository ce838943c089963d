/*
 * Registers the blocker, whose empty response swallows the back key.
 */
#include "ui/BackButtonBlocker.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::BackButtonBlocker, "BackButtonBlocker");

/*
 * Registers the objective base class itself as a component, by name.
 */
#include "singleplayer/objectives/_Objective.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Objectives::_Objective, "_Objective");

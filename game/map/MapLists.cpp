/*
 * Registers both map list types as assets under their class names.
 */
#include "map/MapList.h"
#include "map/SinglePlayerMapList.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_ASSET(Vostrel::Map::MapList, "MapList");
ENGINE_REGISTER_ASSET(Vostrel::Map::SinglePlayerMapList, "SinglePlayerMapList");

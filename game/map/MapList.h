/*
 * Binds the entry vector inherited from MapListBase to the name m_Details; lookup and bounds
 * checks come from the base.
 */
#pragma once
// The multiplayer maps.
#include "map/MapDetails.h"
#include "map/MapListBase.h"

namespace Vostrel::Map
{
class MapList : public MapListBase<MapDetails>
{
public:
    static void Reflect(Engine::Fields<MapList>& f) { f.Field("m_Details", &MapList::m_Details); }
};
} // namespace Vostrel::Map

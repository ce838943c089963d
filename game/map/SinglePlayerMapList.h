/*
 * Binds the inherited entry vector, here holding SinglePlayerMapDetails, to the name m_Details;
 * indexing and bounds checks come from MapListBase.
 */
#pragma once
// The single-player levels.
#include "map/MapListBase.h"
#include "map/SinglePlayerMapDetails.h"

namespace Vostrel::Map
{
class SinglePlayerMapList : public MapListBase<SinglePlayerMapDetails>
{
public:
    static void Reflect(Engine::Fields<SinglePlayerMapList>& f)
    {
        f.Field("m_Details", &SinglePlayerMapList::m_Details);
    }
};
} // namespace Vostrel::Map

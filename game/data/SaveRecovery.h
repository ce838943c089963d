#pragma once
// Loading the profile without losing an unreadable save.
#include "data/IDataSaver.h"

namespace Vostrel::Data
{
class DataStore;

// Loads the record through the saver. A file that cannot be read (damaged, cut short, written
// on another device) is logged with its reason, renamed to the first free "vostrel.sav.bad",
// "vostrel.sav.bad.1", ... so the next save cannot overwrite it, and the record keeps the
// defaults it had. True only when a file was loaded.
bool LoadOrSetAside(IDataSaver& saver, DataStore& data);
} // namespace Vostrel::Data

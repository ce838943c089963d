/*
 * Tries to load the save and, if the saver throws, moves the file aside and logs both outcomes in
 * one message, so the caller can carry on with default data.
 */
#include "data/SaveRecovery.h"

#include "core/Log.h"
#include "data/DataStore.h"

#include <exception>

namespace Vostrel::Data
{
bool LoadOrSetAside(IDataSaver& saver, DataStore& data)
{
    try
    {
        return saver.Load(data);
    }
    catch (const std::exception& error)
    {
        const std::string file = saver.Path().string();
        std::string kept;
        // Setting the file aside can fail as well. That error only changes the message, so
        // start-up still continues.
        try
        {
            kept = "it is kept as " + saver.SetAside().string();
        }
        catch (const std::exception& moveError)
        {
            kept = "it could not be set aside (" + std::string(moveError.what()) +
                   ") and the next save will replace it";
        }
        Engine::Log::Error("[data] the save file " + file + " cannot be read (" + error.what() + "); " +
                           kept + ", and a new profile is started");
        return false;
    }
}
} // namespace Vostrel::Data

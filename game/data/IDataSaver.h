#pragma once
// Where the profile is kept between runs.
#include <filesystem>

namespace Vostrel::Data
{
class DataStore;

class IDataSaver
{
public:
    virtual ~IDataSaver() = default;

    // Replaces any earlier file with the whole record; on failure the earlier file stays as it was.
    virtual void Save(DataStore& data) = 0;
    // False, record untouched, when there is no file. A file that cannot be read throws, record untouched.
    virtual bool Load(DataStore& data) = 0;
    // Removes the file; no error when there is none.
    virtual void Delete() = 0;
    // Renames an unreadable file out of the way so no later save overwrites it; returns the
    // path it now has. Throws when it cannot be moved.
    virtual std::filesystem::path SetAside() = 0;
    // The file this saver writes.
    virtual std::filesystem::path Path() const = 0;
};
} // namespace Vostrel::Data

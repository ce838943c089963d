#pragma once
// The profile as compact JSON text in "vostrel.sav" in the data directory. Save, Load and
// Delete reach the file contents only through the two stream operations, so a derived
// saver changes the format by overriding those alone.
#include "data/IDataSaver.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace Vostrel::Data
{
class JsonSaver : public IDataSaver
{
public:
    static inline const std::string s_Filename = "vostrel.sav";

    void Save(DataStore& data) override;
    bool Load(DataStore& data) override;
    void Delete() override;
    std::filesystem::path SetAside() override;
    std::filesystem::path Path() const override { return GetSaveFilename(); }

    // A text writer whose text replaces the file only on Close(); dropped unclosed, it leaves
    // the file as it was.
    class Writer
    {
    public:
        virtual ~Writer() = default;
        virtual std::ostream& stream() = 0;
        virtual void Close() = 0;
    };
    class Reader
    {
    public:
        virtual ~Reader() = default;
        virtual std::istream& stream() = 0;
    };

protected:
    virtual std::unique_ptr<Writer> GetWriteStream();
    virtual std::unique_ptr<Reader> GetReadStream();

    static std::filesystem::path GetSaveFilename();
};
} // namespace Vostrel::Data

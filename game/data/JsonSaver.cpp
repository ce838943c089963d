/*
 * Saves the profile by turning it into JSON text and sending that through a Writer, and loads it
 * by reading all text from a Reader and parsing it over the record. The streams come from virtual
 * methods, so a derived saver may transform the bytes while the steps here stay the same. A
 * Writer's text counts only once Close has run; every earlier exit drops the writer and leaves the
 * old file. Failures are thrown to the caller, and a missing file is reported as false.
 */
#include "data/JsonSaver.h"

#include "app/AtomicFile.h"
#include "app/DataDirectory.h"
#include "app/Files.h"
#include "app/Records.h"
#include "data/DataStore.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Vostrel::Data
{
namespace
{
class AtomicWriter : public JsonSaver::Writer
{
public:
    explicit AtomicWriter(const std::filesystem::path& path) : m_File(path) {}
    std::ostream& stream() override { return m_File.stream(); }
    void Close() override { m_File.Commit(); }

private:
    Engine::Files::AtomicFile m_File;
};

class FileReader : public JsonSaver::Reader
{
public:
    explicit FileReader(const std::filesystem::path& path) : m_File(path, std::ios::binary)
    {
        // Checked at once, so a file that exists but cannot be opened is not taken for an empty
        // one.
        if (!m_File)
            throw Engine::Files::FileError(path, "cannot be opened for reading");
    }
    std::istream& stream() override { return m_File; }

private:
    std::ifstream m_File;
};
} // namespace

std::filesystem::path JsonSaver::GetSaveFilename()
{
    return Engine::App::DataPath(s_Filename);
}

std::unique_ptr<JsonSaver::Writer> JsonSaver::GetWriteStream()
{
    return std::make_unique<AtomicWriter>(GetSaveFilename());
}

std::unique_ptr<JsonSaver::Reader> JsonSaver::GetReadStream()
{
    return std::make_unique<FileReader>(GetSaveFilename());
}

void JsonSaver::Save(DataStore& data)
{
    // The whole text is made before a writer is opened, so a failure in the conversion never
    // touches the file.
    const std::string text = Engine::Records::ToJson(data);
    std::unique_ptr<Writer> writer = GetWriteStream();
    writer->stream() << text;
    // Checked before Close, so that text cut short by a failed write is never committed.
    if (!writer->stream())
        throw Engine::Files::FileError(GetSaveFilename(), "the text could not be written");
    writer->Close();
}

bool JsonSaver::Load(DataStore& data)
{
    // Tells a first run, which has no file, apart from a file that fails to read and throws.
    if (!Engine::Files::Exists(GetSaveFilename()))
        return false;
    std::string text;
    {
        std::unique_ptr<Reader> reader = GetReadStream();
        text.assign(std::istreambuf_iterator<char>(reader->stream()), std::istreambuf_iterator<char>());
        if (reader->stream().bad())
            throw Engine::Files::FileError(GetSaveFilename(), "could not be read to its end");
    }
    // Reached only after the reader's block has ended, so the file is closed again before parsing
    // starts.
    Engine::Records::FromJsonOverwrite(text, data, s_Filename);
    return true;
}

void JsonSaver::Delete()
{
    Engine::Files::Remove(GetSaveFilename());
}

std::filesystem::path JsonSaver::SetAside()
{
    const std::filesystem::path file = GetSaveFilename();
    // The first free name of "vostrel.sav.bad", "vostrel.sav.bad.1", ... so no backup is lost.
    std::filesystem::path backup = file;
    backup += ".bad";
    for (int n = 1; Engine::Files::Exists(backup); ++n)
    {
        // Rebuilt from the plain name each round so that suffixes do not pile up. With .bad and
        // .bad.1 taken, the loop stops at .bad.2.
        backup = file;
        backup += ".bad." + std::to_string(n);
    }
    std::error_code error;
    // The overload with an error code does not throw, which lets the failure be reported as a
    // FileError naming both files.
    std::filesystem::rename(file, backup, error);
    if (error)
        throw Engine::Files::FileError(file, "cannot be renamed to " + backup.filename().string() + ": " +
                                                 error.message());
    return backup;
}
} // namespace Vostrel::Data

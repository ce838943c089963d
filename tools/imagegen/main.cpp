// imagegen: draws the game's images (sprites, decals, icons) as PNG files at build time.
#include "../common/ToolArgs.h"
#include "Images.h"

#include <cstdio>
#include <filesystem>
#include <stb_image_write.h>
#include <string>

namespace
{
void PrintHelp()
{
    std::puts("Usage: imagegen --out DIR [--only NAME] [--list] [--quiet]\n"
              "\n"
              "Draws every generated image into DIR/NAME.png (RGBA). All images are procedural;\n"
              "the same build always writes the same files.\n"
              "\n"
              "  --out DIR     folder for the .png files (created if missing)\n"
              "  --only NAME   write only this image\n"
              "  --list        print the image names, sizes and purposes, and exit\n"
              "  --quiet       no progress lines\n"
              "  --help        this text");
}

// Fills in the tool's name and hands on exit code 2, so main can return the result directly.
int Fail(const std::string& message)
{
    return Tools::Fail("imagegen", message);
}
} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out;
    std::string only;
    bool list = false, quiet = false;
    // The parser keeps references to the four variables above, so they have to be declared before
    // it and outlive the Parse call.
    const auto parsed = Tools::ToolArgs("imagegen", PrintHelp)
                            .Value("--out", out)
                            .Value("--only", only)
                            .Flag("--list", list)
                            .Flag("--quiet", quiet)
                            .Parse(argc, argv);
    // Tests whether there is a code, not its value: after --help it holds 0, and the run still
    // ends here.
    if (parsed)
        return *parsed;
    const auto& catalogue = ImageGen::Catalogue();
    // Comes before the check for --out, so listing needs no folder.
    if (list)
    {
        for (const auto& desc : catalogue)
            std::printf("%-14s %4dx%-4d %s\n", desc.name.c_str(), desc.size, desc.size, desc.purpose.c_str());
        return 0;
    }
    if (out.empty())
        return Fail("--out DIR is required");
    std::error_code ec;
    // This overload reports through ec instead of throwing; a folder that already exists is no
    // error.
    std::filesystem::create_directories(out, ec);
    if (ec)
        return Fail("cannot create '" + out.string() + "': " + ec.message());
    int written = 0;
    for (const auto& desc : catalogue)
    {
        if (!only.empty() && desc.name != only)
            continue;
        std::filesystem::path file = out / (desc.name + ".png");
        std::vector<uint8_t> pixels = ImageGen::Draw(desc);
        // The last argument is the length of a row in bytes, four per pixel. The call returns 0 on
        // failure, and the run stops there, leaving the files already written in place.
        if (!stbi_write_png(file.string().c_str(), desc.size, desc.size, 4, pixels.data(), desc.size * 4))
            return Fail("cannot write '" + file.string() + "'; check the folder is writable");
        // Counts the files written, while the total shown is the whole catalogue: with --only the
        // line reads 1/31.
        ++written;
        if (!quiet)
            std::printf("[imagegen] %s (%d/%zu)\n", file.string().c_str(), written, catalogue.size());
    }
    // An unknown name shows only after the loop, when nothing has matched; the output folder has
    // been created by then.
    if (!only.empty() && written == 0)
        return Fail("no image named '" + only + "' (see --list)");
    return 0;
}

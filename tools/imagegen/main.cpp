// imagegen: draws the game's images (sprites, decals, icons) as PNG files at build time.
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

int Fail(const std::string& message)
{
    std::fprintf(stderr, "[imagegen] %s (see imagegen --help)\n", message.c_str());
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out;
    std::string only;
    bool list = false, quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            PrintHelp();
            return 0;
        }
        if (arg == "--out" || arg == "--only")
        {
            if (i + 1 >= argc)
                return Fail(arg + " needs a value");
            if (arg == "--out")
                out = argv[++i];
            else
                only = argv[++i];
        }
        else if (arg == "--list")
            list = true;
        else if (arg == "--quiet")
            quiet = true;
        else
            return Fail("unknown argument '" + arg + "'");
    }
    const auto& catalogue = ImageGen::Catalogue();
    if (list)
    {
        for (const auto& spec : catalogue)
            std::printf("%-14s %4dx%-4d %s\n", spec.name.c_str(), spec.size, spec.size, spec.purpose.c_str());
        return 0;
    }
    if (out.empty())
        return Fail("--out DIR is required");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec)
        return Fail("cannot create '" + out.string() + "': " + ec.message());
    int written = 0;
    for (const auto& spec : catalogue)
    {
        if (!only.empty() && spec.name != only)
            continue;
        std::filesystem::path file = out / (spec.name + ".png");
        std::vector<uint8_t> pixels = ImageGen::Draw(spec);
        if (!stbi_write_png(file.string().c_str(), spec.size, spec.size, 4, pixels.data(), spec.size * 4))
            return Fail("cannot write '" + file.string() + "'; check the folder is writable");
        ++written;
        if (!quiet)
            std::printf("[imagegen] %s (%d/%zu)\n", file.string().c_str(), written, catalogue.size());
    }
    if (!only.empty() && written == 0)
        return Fail("no image named '" + only + "' (see --list)");
    return 0;
}

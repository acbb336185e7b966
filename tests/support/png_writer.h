// tests/support/png_writer.h — writes pictures that tests produce (frames, atlases) as PNG files
// for a person to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace morlo::testing {

// Writes RGBA8 pixels (rows top-down, width * 4 bytes a row) as a PNG file, making its folder.
// False when the size does not match the data or the file cannot be written.
bool write_png(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba);
bool write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace morlo::testing

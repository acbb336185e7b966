// tests/support/png_writer.cpp — PNG output through stb_image_write (the library's implementation
// comes from libstb, so it is only declared here).
#include "tests/support/png_writer.h"

#include <system_error>

#if __has_include(<stb_image_write.h>)
#include <stb_image_write.h>
#else
#include <stb/stb_image_write.h>
#endif

namespace morlo::testing {

// Checks the picture's size, makes the parent folder and hands the pixels to stb; the vector
// overload also checks the byte count before it calls the pointer one, which cannot know it.
bool write_png(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return false;
  if (path.has_parent_path()) {
    std::error_code ec;
    // A failure here does not throw; without the folder the write below fails and gives false.
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  return stbi_write_png(path.string().c_str(), width, height, 4, rgba, width * 4) != 0;
}

bool write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // Checked before the casts below, which would turn a negative size into a huge one.
  if (width <= 0 || height <= 0) return false;
  // Widened before multiplying so the product is not computed in int; a 2 by 3 picture needs
  // exactly 24 bytes.
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
  return write_png(path, width, height, rgba.data());
}

}  // namespace morlo::testing

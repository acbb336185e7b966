// designer/player/programs/morlo_sample_game.cpp — writes the sample game's games library into a
// designer folder (by default the one morlo-export reads), so that an export can be tried at once.
// A folder that holds a library already is left as it is.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "designer/player/sample_game.h"

int main(int argc, char** argv) {
  CLI::App app{"Write the sample game's games library into a designer folder"};
  std::filesystem::path designer = MORLO_DESIGNER_DIR;
  app.add_option("--designer-dir", designer, "The designer's folder to write the games library into");
  CLI11_PARSE(app, argc, argv);

  const morlo::player::SampleLibrary result = morlo::player::write_sample_library(designer);
  std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
  return result.ok ? 0 : 1;
}

// tools/client_ui/programs/client_ui_gen.cpp — morlo-client-ui-gen: writes the played project
// ui_scenes/client_ui.json and the store covers assets/store/*.png into the given install folder.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "tools/client_ui/client_ui.h"

int main(int argc, char** argv) {
  CLI::App app{"Write the played project ui_scenes/client_ui.json and its store covers"};
  std::string out;
  app.add_option("--out", out, "the folder the client program stands in")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    morlo::client_ui::write_client_ui(out);
  } catch (const std::exception& e) {
    std::cerr << "[client-ui] " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

// designer/sprites/dirty.cpp — building fine flags and dropping those a coarse flag covers.
#include "designer/sprites/dirty.h"

namespace morlo::sprites {

// Builds item-level flags by appending a key, name or index to a prefix, and expand later
// recognises those flags by the same prefixes to drop the ones a whole-region flag makes
// redundant.
std::string param(std::string_view key) { return std::string(CREATE_PARAM).append(key); }
std::string obj(std::string_view name) { return std::string(SCENE_OBJ).append(name); }
std::string row(long long index) { return std::string(STATES_ROW) + std::to_string(index); }

std::set<std::string> expand(const std::set<std::string>& flags) {
  const bool create = flags.contains(std::string(CREATE));
  const bool scene = flags.contains(std::string(SCENE));
  const bool states = flags.contains(std::string(STATES));
  std::set<std::string> out;
  for (const std::string& f : flags) {
    if (create && (f == CREATE_TOOL || f.starts_with(CREATE_PARAM))) continue;
    if (scene && (f == SCENE_GHOST || f == SCENE_SEL || f.starts_with(SCENE_OBJ))) continue;
    if (states && f.starts_with(STATES_ROW)) continue;
    // The input set is already sorted, so the end hint is right each time and insertion takes
    // constant time.
    out.insert(out.end(), f);
  }
  return out;
}

}  // namespace morlo::sprites

// tests/fuzz/document_checks.h — checks the project and settings fuzz targets share: that a stored
// fade keeps its direction text through a read and a write, and what a reader may throw on bad input.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "common/json.h"
#include "tests/fuzz/fuzz_support.h"

namespace morlo::fuzz {

// A value in short printable form for a message (never throws).
inline std::string shown(const Json& value) {
  return preview(value.dump(-1, ' ', false, Json::error_handler_t::replace), 300);
}

// Walks what was read and what was written side by side (maps by key, lists by position); wherever
// both hold a fade map (two or more stops and a direction), the written direction must be the
// stored text as it stood, aliases and unknown words included. Iterative, so a deep input cannot
// make the check itself the thing that fails.
inline void require_fade_spellings_kept(const Json& stored, const Json& written, std::string_view what) {
  std::vector<std::pair<const Json*, const Json*>> todo{{&stored, &written}};
  while (!todo.empty()) {
    const auto [in, out] = todo.back();
    todo.pop_back();
    if (in->is_object() && out->is_object()) {
      const auto in_dir = in->find("direction");
      const auto out_dir = out->find("direction");
      const auto in_stops = in->find("stops");
      const auto out_stops = out->find("stops");
      if (in_dir != in->end() && in_dir->is_string() && out_dir != out->end() && in_stops != in->end() &&
          in_stops->is_array() && in_stops->size() >= 2 && out_stops != out->end() && out_stops->is_array() &&
          out_stops->size() >= 2) {
        require(*out_dir == *in_dir, what,
                "fade direction " + in_dir->dump() + " was written back as " + out_dir->dump());
      }
      for (auto it = in->begin(); it != in->end(); ++it) {
        const auto other = out->find(it.key());
        if (other != out->end()) todo.emplace_back(&*it, &*other);
      }
    } else if (in->is_array() && out->is_array()) {
      for (std::size_t i = 0; i < in->size() && i < out->size(); ++i) todo.emplace_back(&(*in)[i], &(*out)[i]);
    }
  }
}

// A reader refusing a value it cannot use is fine; asking for memory without bound is not.
template <class Read>
bool read_or_refuse(Read&& read, std::string_view what) {
  try {
    read();
    return true;
  } catch (const std::bad_alloc&) {
    fail(what, "the reader ran out of memory");
  } catch (const std::length_error& e) {
    fail(what, std::string("the reader asked for a huge size: ") + e.what());
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace morlo::fuzz

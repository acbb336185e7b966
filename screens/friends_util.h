// screens/friends_util.h — small text and lookup helpers shared by the friends and chat screens.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::screens::detail {

inline std::string trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline std::string upper_trim(std::string_view s) {
  std::string out = trim(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

inline std::string single_quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// A console line to the sink, or to stdout (flushed at once) when none was given.
inline void print_line(const std::function<void(std::string_view)>& sink, std::string_view line) {
  if (sink) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Every object of the first root state with that name, first to last.
template <class F>
void each_named(runtime::PlayProject& project, std::string_view name, F&& f) {
  if (!project.model || project.model->states.empty()) return;
  for (auto& o : project.model->states.front()->objects)
    if (o && o->name == name) f(*o);
}

// The first condition of that name in the current state, or null.
inline model::EditorCondition* condition_named(runtime::PlayProject& project, std::string_view name) {
  if (!project.model || project.model->states.empty() || project.model->at_forest_root()) return nullptr;
  for (auto& c : project.model->current().conditions)
    if (c.name == name) return &c;
  return nullptr;
}

inline bool condition_on(runtime::PlayProject& project, std::string_view name) {
  const model::EditorCondition* c = condition_named(project, name);
  return c && c->active;
}

// Sets the first condition of that name; a state without it ignores the set.
inline void set_condition_named(runtime::PlayProject& project, std::string_view name, bool on) {
  model::EditorCondition* c = condition_named(project, name);
  if (!c || c->active == on) return;
  c->active = on;
  runtime::note_visibility_changed(project);
}

}  // namespace morlo::screens::detail

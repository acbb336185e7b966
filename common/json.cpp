// common/json.cpp — the JSON writer with its finite-number and depth checks, and a parser that does
// not throw and refuses documents nested too deeply to be handled safely.
#include "common/json.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace morlo {

namespace {

// Visits every value of a tree, depth first, with the number of lists and maps it lies in (itself
// included), using a stack of its own so that no depth can exhaust the call stack. `visit` returns
// false to stop the walk; walk_json then returns false too.
template <class Visit>
bool walk_json(const Json& root, Visit&& visit) {
  std::vector<std::pair<const Json*, int>> pending;
  pending.emplace_back(&root, root.is_structured() ? 1 : 0);
  while (!pending.empty()) {
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!visit(*value, depth)) return false;
    if (!value->is_structured()) continue;
    for (const Json& item : *value) pending.emplace_back(&item, item.is_structured() ? depth + 1 : depth);
  }
  return true;
}

bool is_non_finite(const Json& value) {
  return value.is_number_float() && !std::isfinite(value.get<double>());
}

// Builds the parsed value as the library's own parser does (a repeated key keeps its first place and
// its last value), but stops with an error once lists and maps nest deeper than MAX_JSON_DEPTH.
class DepthLimitedBuilder {
 public:
  bool null() { return place(Json()) != nullptr; }
  bool boolean(bool v) { return place(Json(v)) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return place(Json(v)) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)) != nullptr; }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return place(Json(v)) != nullptr; }
  bool string(Json::string_t& v) { return place(Json(std::move(v))) != nullptr; }
  bool binary(Json::binary_t& v) { return place(Json::binary(std::move(v))) != nullptr; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(Json::string_t& k) {
    member_ = &open_.back()->operator[](k);
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    error_ = e.what();
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  bool open(Json container) {
    if (open_.size() >= static_cast<size_t>(MAX_JSON_DEPTH)) {
      error_ = json_depth_error();
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }

  // Puts a value where the document has reached: the root, the end of the open list, or the member
  // whose key came last. Returns where it now lives.
  Json* place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  std::string error_;
};

}  // namespace

std::string json_depth_error() {
  return "the document nests lists and maps deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
}

int json_depth(const Json& value) {
  int deepest = 0;
  walk_json(value, [&](const Json&, int depth) {
    deepest = std::max(deepest, depth);
    return true;
  });
  return deepest;
}

bool json_all_finite(const Json& value) {
  return walk_json(value, [](const Json& item, int) { return !is_non_finite(item); });
}

std::string dump_json(const Json& value, int indent) {
  bool finite = true;
  const bool shallow = walk_json(value, [&](const Json& item, int depth) {
    if (is_non_finite(item)) finite = false;
    return finite && depth <= MAX_JSON_DEPTH;
  });
  if (!finite) throw std::invalid_argument("refusing to write a non-finite number to JSON");
  if (!shallow) throw std::invalid_argument("refusing to write JSON: " + json_depth_error());
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

JsonParse parse_json(std::string_view text) {
  JsonParse out;
  try {
    DepthLimitedBuilder builder;
    if (Json::sax_parse(text.begin(), text.end(), &builder)) {
      out.value = builder.take();
      out.ok = true;
    } else {
      out.error = builder.error().empty() ? std::string("malformed JSON") : builder.error();
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace morlo

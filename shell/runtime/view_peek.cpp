// shell/runtime/view_peek.cpp — see view_peek.h. The document is read event by event and the reading
// stops once the "Client" object has closed: a few kilobytes of a document of megabytes. Only that
// object is built; everything else the reading passes is counted, not kept, so no part of the
// document is ever copied or walked recursively, and the full read's bound on nesting holds here too.
#include "shell/runtime/view_peek.h"

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "designer/model/project_document.h"
#include "shell/runtime/names.h"

namespace morlo::runtime {
namespace {

// The containers on the way from the root to one object of the first state, outermost first; their
// number is how many of them are open.
enum class Way { Outside, Root, Model, States, FirstState, Objects };

Way outer(Way w) { return static_cast<Way>(static_cast<int>(w) - 1); }

// Follows the way root -> "model" -> "states" -> first state -> "objects" and builds each object
// found there until one is named "Client". Stops early (returning false to the parser) on that
// object, on the end of the first state's objects, on a root that is no map, and on nesting deeper
// than MAX_JSON_DEPTH.
class ClientFinder final : public nlohmann::json_sax<Json> {
 public:
  bool found = false;
  Json client;  // the object read, once found
  std::optional<double> scene_w, scene_h;

  ClientFinder() { building_.reserve(16); }

  bool null() override {
    return scalar([] { return Json(); }, std::nullopt);
  }
  bool boolean(bool v) override {
    return scalar([v] { return Json(v); }, std::nullopt);
  }
  bool number_integer(number_integer_t v) override {
    return scalar([v] { return Json(v); }, static_cast<double>(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    return scalar([v] { return Json(v); }, static_cast<double>(v));
  }
  bool number_float(number_float_t v, const string_t&) override {
    return scalar([v] { return Json(v); }, v);
  }
  bool string(string_t& v) override {
    return scalar([&v] { return Json(std::move(v)); }, std::nullopt);
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool key(string_t& k) override {
    if (passed_ > 0) return true;
    if (!building_.empty()) {
      member_ = &(*building_.back())[k];  // a repeated key keeps its first place, as the full read does
    } else {
      key_ = k;
    }
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::size_t depth() const { return static_cast<std::size_t>(way_) + passed_ + building_.size(); }

  // A value directly inside a container of the way (a container's own start included).
  void note_on_way(std::optional<double> number) {
    if (way_ == Way::Root) {
      if (key_ == "scene_w") scene_w = number;
      if (key_ == "scene_h") scene_h = number;
    } else if (way_ == Way::States) {
      ++states_seen_;
    }
  }

  template <class Make>
  bool scalar(Make&& make, std::optional<double> number) {
    if (passed_ > 0) return true;
    if (!building_.empty()) {
      put(make());
    } else {
      note_on_way(number);
    }
    return true;
  }

  // Where a value of the object being built goes: the end of the open list, or the member whose key
  // came last. Containers are never appended to while a child is open, so the pointers stay valid.
  Json* put(Json&& v) {
    Json& parent = *building_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *member_ = std::move(v);
    return member_;
  }

  // The container the way goes on to from here, or Outside when this one is passed over.
  Way next_on_way(bool is_object) const {
    switch (way_) {
      case Way::Outside: return is_object ? Way::Root : Way::Outside;
      case Way::Root: return is_object && key_ == "model" ? Way::Model : Way::Outside;
      case Way::Model: return !is_object && key_ == "states" ? Way::States : Way::Outside;
      case Way::States: return is_object && states_seen_ == 0 ? Way::FirstState : Way::Outside;
      case Way::FirstState: return !is_object && key_ == "objects" ? Way::Objects : Way::Outside;
      case Way::Objects: return Way::Outside;
    }
    return Way::Outside;
  }

  bool open(bool is_object) {
    if (depth() >= static_cast<std::size_t>(MAX_JSON_DEPTH)) return false;  // refused as the full read refuses it
    if (passed_ > 0) {
      ++passed_;
      return true;
    }
    if (!building_.empty()) {
      building_.push_back(put(is_object ? Json::object() : Json::array()));
      return true;
    }
    if (way_ == Way::Objects && is_object) {
      client = Json::object();
      building_.push_back(&client);
      return true;
    }
    if (way_ == Way::Outside && !is_object) return false;  // a played project's root is a map
    const Way next = next_on_way(is_object);
    note_on_way(std::nullopt);
    if (next == Way::Outside) {
      passed_ = 1;
    } else {
      way_ = next;
      if (next == Way::States) states_seen_ = 0;
    }
    return true;
  }

  bool close() {
    if (passed_ > 0) {
      --passed_;
      return true;
    }
    if (!building_.empty()) {
      building_.pop_back();
      if (!building_.empty()) return true;
      const auto name = client.find("name");
      found = name != client.end() && name->is_string() && name->get_ref<const std::string&>() == CLIENT_OBJECT;
      return !found;  // the rest of the document is not read
    }
    if (way_ == Way::Objects) return false;  // the first state's objects ended without it
    way_ = outer(way_);
    return true;
  }

  Way way_ = Way::Outside;
  std::size_t passed_ = 0;  // containers open inside the one passed over, itself included
  std::size_t states_seen_ = 0;  // values of "states" begun so far
  std::string key_;  // the last key of a map on the way
  std::vector<Json*> building_;  // the open containers of the object being built, outermost first
  Json* member_ = nullptr;
};

}  // namespace

std::unique_ptr<PlayProject> peek_client_view(std::string_view text, ClientContext& context) {
  ClientFinder finder;
  try {
    Json::sax_parse(text.begin(), text.end(), &finder, nlohmann::detail::input_format_t::json, false);
  } catch (...) {
    return nullptr;
  }
  if (!finder.found) return nullptr;
  try {
    auto project = std::make_unique<PlayProject>();
    if (finder.scene_w && *finder.scene_w != 0) project->scene_w = *finder.scene_w;
    if (finder.scene_h && *finder.scene_h != 0) project->scene_h = *finder.scene_h;
    auto state = std::make_unique<model::EditorState>();
    model::append_object(*state, model::object_from_dict(finder.client));
    project->model->states.clear();  // a new model starts with a state of its own
    project->model->states.push_back(std::move(state));
    set_view_from_client(*project, context, /*bake=*/false);
    return project;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace morlo::runtime

// shell/runtime/view_peek.cpp — see view_peek.h. The document is read event by event and the reading
// stops once the "Client" object has closed: a few kilobytes of a document of megabytes.
#include "shell/runtime/view_peek.h"

#include <string>
#include <vector>

#include "common/json.h"
#include "designer/model/project_document.h"
#include "shell/runtime/names.h"

namespace morlo::runtime {
namespace {

// Builds the document read so far and stops at the end of the first state's "Client" object (or of
// that state's objects). Containers on the stack are never appended to while a child is open, so
// their addresses stay valid.
class ClientFinder : public nlohmann::json_sax<Json> {
 public:
  Json root;
  bool found = false;
  std::size_t client_index = 0;

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(v); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Open {
    Json* value;
    std::string key;  // its key in its parent object, or empty
    std::size_t index = 0;  // its index in its parent array
  };

  Json* place(Json v, std::string& key_out, std::size_t& index_out) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& top = *stack_.back().value;
    if (top.is_array()) {
      index_out = top.size();
      top.push_back(std::move(v));
      return &top.back();
    }
    key_out = key_;
    Json& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  bool put(Json v) {
    std::string k;
    std::size_t i = 0;
    place(std::move(v), k, i);
    return true;
  }
  bool open(Json v) {
    Open o{};
    o.value = place(std::move(v), o.key, o.index);
    stack_.push_back(std::move(o));
    return true;
  }
  // The open containers from the root: 1 "model", 2 "states", 3 the first state, 4 its "objects",
  // 5 one object. True when the container at `depth` (4 or 5) lies on that path.
  bool in_first_objects(std::size_t depth) const {
    return depth >= 4 && stack_.size() > depth && stack_[1].key == "model" && stack_[2].key == "states" &&
           stack_[3].index == 0 && stack_[4].key == "objects";
  }
  bool close() {
    const std::size_t depth = stack_.size() - 1;
    if (depth == 5 && in_first_objects(5)) {
      const Json& object = *stack_.back().value;
      if (object.is_object()) {
        const auto name = object.find("name");
        if (name != object.end() && name->is_string() && name->get<std::string>() == CLIENT_OBJECT) {
          found = true;
          client_index = stack_.back().index;
          return false;
        }
      }
    }
    if (depth == 4 && in_first_objects(4)) return false;  // the first state's objects ended without it
    stack_.pop_back();
    return true;
  }

  std::vector<Open> stack_;
  std::string key_;
};

}  // namespace

std::unique_ptr<PlayProject> peek_client_view(std::string_view text, ClientContext& context) {
  ClientFinder finder;
  try {
    Json::sax_parse(text.begin(), text.end(), &finder, nlohmann::detail::input_format_t::json, false);
  } catch (...) {
    return nullptr;
  }
  if (!finder.found || !finder.root.is_object()) return nullptr;
  try {
    auto project = std::make_unique<PlayProject>();
    const auto number = [&](const char* key) {
      const auto it = finder.root.find(key);
      return it != finder.root.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    if (const double w = number("scene_w"); w != 0) project->scene_w = w;
    if (const double h = number("scene_h"); h != 0) project->scene_h = h;
    const Json& client = finder.root["model"]["states"][0]["objects"][finder.client_index];
    auto state = std::make_unique<model::EditorState>();
    model::append_object(*state, model::object_from_dict(client));
    project->model->states.clear();  // a new model starts with a state of its own
    project->model->states.push_back(std::move(state));
    set_view_from_client(*project, context, /*bake=*/false);
    return project;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace morlo::runtime

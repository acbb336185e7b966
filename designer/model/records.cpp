// designer/model/records.cpp — object kinds, the ObjectKey / ObjectRef text forms and small builders
// of the project records.
#include "designer/model/records.h"

#include <algorithm>

namespace morlo::model {

bool is_object_kind(std::string_view text) {
  return std::find(ALL_KINDS.begin(), ALL_KINDS.end(), text) != ALL_KINDS.end();
}

EditorObject& append_object(EditorState& state, EditorObject object) {
  // The record lives on the heap, so the returned reference stays valid when a later append
  // reallocates the list.
  state.objects.push_back(std::make_unique<EditorObject>(std::move(object)));
  return *state.objects.back();
}

EditorState::~EditorState() {
  // Each state handed to `pending` gives up its children first, so destroying it goes no deeper.
  std::vector<std::unique_ptr<EditorState>> pending = std::move(children);
  while (!pending.empty()) {
    // The state is moved out and its slot popped before its children are pushed, since a push may
    // reallocate `pending`.
    std::unique_ptr<EditorState> state = std::move(pending.back());
    pending.pop_back();
    for (std::unique_ptr<EditorState>& child : state->children) pending.push_back(std::move(child));
    // Moving from the children leaves null pointers in the list. Without this clear, the
    // destructor of `state` would collect those nulls and dereference them.
    state->children.clear();
  }
}

EditorState& append_child(std::vector<std::unique_ptr<EditorState>>& level, std::string name) {
  auto state = std::make_unique<EditorState>();
  state->name = std::move(name);
  level.push_back(std::move(state));
  return *level.back();
}

std::string object_key(std::string_view kind, std::string_view name) {
  std::string key;
  key.reserve(kind.size() + 1 + name.size());
  key.append(kind).append(OBJECT_KEY_SEP).append(name);
  return key;
}

std::string object_key(const EditorObject& object) { return object_key(object.kind, object.name); }

std::string object_ref(const EditorObject& object) {
  std::string ref;
  ref.reserve(object.kind.size() + 1 + object.name.size());
  ref.append(object.kind).append("/").append(object.name);
  return ref;
}

ObjectKeyView parse_object_key_view(std::string_view key) {
  // The separator is tested before the slash, so an ObjectKey keeps slashes in its name: "line",
  // U+001F, "a/b" gives kind "line" and name "a/b".
  if (const size_t sep = key.find(OBJECT_KEY_SEP); sep != std::string_view::npos) {
    ObjectKeyView parsed{.kind = std::nullopt, .name = key.substr(sep + 1)};
    if (sep > 0) parsed.kind = key.substr(0, sep);
    return parsed;
  }
  if (const size_t slash = key.find('/'); slash != std::string_view::npos) {
    const std::string_view head = key.substr(0, slash);
    // Only a known kind splits here: "line/a/b" gives kind "line" and name "a/b", while
    // "menu/Back" falls through and stays a whole bare name.
    if (is_object_kind(head)) return {.kind = head, .name = key.substr(slash + 1)};
  }
  return {.kind = std::nullopt, .name = key};
}

ParsedObjectKey parse_object_key(std::string_view key) {
  const ObjectKeyView view = parse_object_key_view(key);
  // Copies the views into owned strings, so the result may outlive the text behind `key`.
  ParsedObjectKey parsed{.kind = std::nullopt, .name = std::string(view.name)};
  if (view.kind) parsed.kind = std::string(*view.kind);
  return parsed;
}

bool object_matches_reference(const EditorObject& object, std::string_view reference) {
  const ParsedObjectKey parsed = parse_object_key(reference);
  if (parsed.name != object.name) return false;
  // An absent kind, from a bare name or an empty kind part, matches an object of any kind.
  return !parsed.kind || *parsed.kind == object.kind;
}

}  // namespace morlo::model

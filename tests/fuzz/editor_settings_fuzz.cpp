// tests/fuzz/editor_settings_fuzz.cpp — the editor settings map of a project document: a map that
// reads can be written, the written map reads back to the same settings, and stored fade directions
// come back as written.
#include <cstddef>
#include <cstdint>

#include "common/json.h"
#include "designer/model/editor_settings.h"
#include "designer/model/layer_colors.h"
#include "tests/fuzz/document_checks.h"

using namespace morlo;
using namespace morlo::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const JsonParse parsed = parse_json(fuzz::as_text(data, size));
  if (!parsed.ok) return 0;

  EditorSettings settings;
  if (!fuzz::read_or_refuse([&] { settings = EditorSettings::from_dict(parsed.value); },
                            "settings read or are refused"))
    return 0;

  Json written;
  std::string text;
  try {
    written = settings.to_dict();
    text = dump_json(written);
  } catch (const std::exception& e) {
    fuzz::fail("settings that read can be written", e.what());
  }
  if (parsed.value.is_object()) {
    fuzz::require_fade_spellings_kept(parsed.value, written, "the settings' fade directions are written as read");
  }

  EditorSettings again;
  try {
    again = EditorSettings::from_dict(parse_json(text).value);
  } catch (const std::exception& e) {
    fuzz::fail("written settings read back", e.what());
  }
  fuzz::require(again == settings, "written settings read back to the same settings");
  fuzz::require(again.to_dict() == written, "written settings write the same map again");

  // The create defaults' layer lists, sized by the stored layer counts.
  fuzz::read_or_refuse(
      [&] {
        ensure_settings_text_layer_colors(settings);
        ensure_settings_underline_layer_colors(settings);
        ensure_settings_tri_layer_colors(settings);
        ensure_settings_rect_layer_colors(settings);
      },
      "the settings' layer lists can be built");
  return 0;
}

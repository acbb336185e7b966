// shell/runtime/covers.cpp — decodes the store covers once per load, draws them over their
// placeholders, and lays the game descriptions into their boxes, wrapped with the very measure the
// text is drawn with.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/textures.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

namespace {

std::string json_list(const model::TextList& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += "'" + items[i] + "'";
  }
  return out + "]";
}

}  // namespace

namespace {

std::map<std::string, TextureRecord, std::less<>> decode_store_covers(const std::filesystem::path& shell_dir,
                                                                      std::vector<std::string>& lines) {
  std::map<std::string, TextureRecord, std::less<>> covers;
  const std::filesystem::path folder = shell_dir / "assets" / "store";
  for (const auto& [name, file] : STORE_COVER_FILES) {
    const std::filesystem::path path = folder / std::string(file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      lines.push_back("[client] missing Store cover: " + path.string());
      continue;
    }
    std::string error;
    auto image = scene::decode_image_file(path, &error);
    if (!image) {
      lines.push_back("[client] Store cover '" + std::string(name) + "': " + error);
      continue;
    }
    TextureRecord rec;
    rec.key = "store_cover_" + path.stem().string() + "_" + std::to_string(image->width) + "x" +
              std::to_string(image->height);
    rec.w = image->width;
    rec.h = image->height;
    rec.rgba = engine::make_pixel_buffer(std::move(image->rgba));
    rec.prepare_image();
    lines.push_back("[client] Store cover '" + std::string(name) + "' \xE2\x86\x92 " + std::to_string(rec.w) + "x" +
                    std::to_string(rec.h));
    covers.insert_or_assign(std::string(name), std::move(rec));
  }
  return covers;
}

}  // namespace

void load_store_cover_textures(PlayProject& project, ClientContext& context) {
  std::vector<std::string> lines;
  project.store_cover_tex = decode_store_covers(context.shell_dir, lines);
  for (const auto& line : lines) context.print(line);
}

std::optional<EditorObject> client_object_copy(const PlayProject& project) {
  if (!project.model || project.model->states.empty()) return std::nullopt;
  for (const auto& o : project.model->states.front()->objects) {
    if (o && o->name == CLIENT_OBJECT) return *o;
  }
  return std::nullopt;
}

StartImages prepare_start_images(std::optional<EditorObject> client, Rgb client_bg,
                                 const std::filesystem::path& shell_dir) {
  StartImages images;
  if (client) {
    images.background = bake_client_background_texture(*client, client_bg);
    if (images.background)
      images.lines.push_back("[client] baked Client texture " + std::to_string(images.background->w) + "x" +
                             std::to_string(images.background->h));
  }
  images.covers = decode_store_covers(shell_dir, images.lines);
  return images;
}

void take_start_images(PlayProject& project, ClientContext& context, StartImages images) {
  if (images.background) project.client_bg_tex = std::move(images.background);
  project.store_cover_tex = std::move(images.covers);
  for (const auto& line : images.lines) context.print(line);
}

void make_textures_resident(PlayProject& project, const ResidentUpload& upload) {
  std::vector<std::string> uploaded;
  const auto hand_over = [&](TextureRecord& rec) {
    if (!rec.rgba) return;
    const bool known = std::find(uploaded.begin(), uploaded.end(), rec.key) != uploaded.end();
    if (!known) {
      if (!upload(rec)) return;
      uploaded.push_back(rec.key);
    }
    rec.rgba.reset();
    rec.resident = true;
    rec.prepare_image();
  };
  if (project.client_bg_tex) hand_over(*project.client_bg_tex);
  for (auto& [name, rec] : project.store_cover_tex) hand_over(rec);
}

std::string wrap_store_description(std::string_view text, double max_width, double font_size) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> lines;
  std::string current, word;
  while (in >> word) {
    std::string trial = current.empty() ? word : current + " " + word;
    if (!current.empty() && scene::measure_text_width(trial, STORE_DESC_FONT, font_size) > max_width) {
      lines.push_back(current);
      current = word;
    } else {
      current = std::move(trial);
    }
  }
  if (!current.empty()) lines.push_back(current);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\n";
    out += lines[i];
  }
  return out;
}

void apply_store_descriptions(PlayProject& project, ClientContext& context) {
  EditorModel& m = *project.model;
  if (m.states.empty()) return;
  bool changed = false;
  for (auto& op : m.states.front()->objects) {
    EditorObject& o = *op;
    std::string_view description;
    for (const auto& [tag, text] : STORE_DESCRIPTIONS_BY_TAG) {
      for (const auto& t : o.condition_tags) {
        if (t == tag && description.empty()) description = text;
      }
      if (!description.empty()) break;
    }
    if (description.empty()) continue;
    const double width = std::max(1.0, o.rect_w != 0 ? o.rect_w : o.box_width);
    if (width < 400) continue;
    if (o.text == "Store" || o.text == "Purchase" || o.text == "Text" || o.text == "$ 5" || o.text == "$5") continue;
    const double height = std::max(1.0, o.rect_h != 0 ? o.rect_h : 200.0);
    const double pad = o.pad_left != 0 ? o.pad_left : 20.0;
    o.text = wrap_store_description(description, std::max(40.0, width - 2 * pad), STORE_DESC_FONT_SIZE);
    o.kind = std::string(model::KIND_TEXTBOX);
    o.font_type = std::string(STORE_DESC_FONT);
    o.font_size = STORE_DESC_FONT_SIZE;
    o.bold = false;
    o.color = Rgb{0, 0, 0};
    o.text_layer_colors = {ColorSpec::solid(Rgb{0, 0, 0})};
    o.text_layers = 1;
    o.border = false;
    o.rect_fill = false;
    o.box_width = width;
    o.box_height = height;
    o.pad_left = o.pad_right = o.pad_top = o.pad_bottom = pad;
    o.transparency = 1.0;
    changed = true;
    context.print("[client] Store description tags=" + json_list(o.condition_tags) + " → lilitaone (" +
                  std::to_string(static_cast<long long>(std::nearbyint(width))) + "x" +
                  std::to_string(static_cast<long long>(std::nearbyint(height))) + ")");
  }
  if (changed) note_visibility_changed(project);
}

scene::Aabb rect_corners(const EditorObject& o) {
  const double w = o.rect_w != 0 ? std::max(1.0, o.rect_w) : 100.0;
  const double h = o.rect_h != 0 ? std::max(1.0, o.rect_h) : 100.0;
  return {o.x - w / 2, o.y - h / 2, o.x + w / 2, o.y + h / 2};
}

bool draw_store_cover_if_any(engine::DrawApi& renderer, PlayProject& project, ClientContext& context,
                             const EditorObject& o, bool under_solids) {
  const TextureRecord* tex = nullptr;
  if (o.name == EVENTS_COVER_RECT) {
    std::string product;
    if (context.slots && context.slots->events) {
      try {
        product = context.slots->events->cover_product();
      } catch (...) {
        product.clear();
      }
    }
    const std::string_view placeholder = lookup(EVENTS_COVER_BY_PRODUCT, product);
    if (auto it = project.store_cover_tex.find(placeholder); !placeholder.empty() && it != project.store_cover_tex.end())
      tex = &it->second;
    if (!tex || !tex->drawable()) return true;  // the Events placeholder itself is never drawn
  } else {
    auto it = project.store_cover_tex.find(o.name);
    if (it == project.store_cover_tex.end() || !it->second.drawable()) return false;
    tex = &it->second;
  }
  const scene::Aabb box = rect_corners(o);
  engine::ImageRectOptions& image = const_cast<TextureRecord*>(tex)->image;
  image.corner_0 = engine::Vec3{box.x0, box.y0, 0};
  image.corner_3 = engine::Vec3{box.x1, box.y1, 0};
  image.background = under_solids;
  renderer.draw_image_rect(image);
  renderer.draw_rectangle({.color = engine::Color{0, 0, 0, 1},
                           .fill = false,
                           .width = 6,
                           .transparency = 1,
                           .corner_0 = engine::Vec3{box.x0, box.y0, 0},
                           .corner_3 = engine::Vec3{box.x1, box.y1, 0}});
  return true;
}

}  // namespace morlo::runtime

// shell/runtime/covers.cpp — decodes the store covers once per load, draws them over their
// placeholders, and lays the game descriptions into their boxes, wrapped with the very measure the
// text is drawn with.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/textures.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

namespace {

// Prepares the store's cover images and description texts, and draws the covers. Covers go through
// stages: decoding from disk, shrinking to the largest size they are shown at, then handing the
// pixels to the renderer, after which a record holds only its key and size. Several placeholders
// can use one file, and through every stage their records keep the same key and pixels, so one
// upload serves them all. prepare_start_images does the slow part without writing to the project,
// and take_start_images moves the result in. rect_corners gives the box for both fitting and
// drawing, so the two agree.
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

// Fills one record per placeholder and collects the console lines instead of printing them, so it
// needs no context. A missing or undecodable file costs only its own cover.
std::map<std::string, TextureRecord, std::less<>> decode_store_covers(const std::filesystem::path& shell_dir,
                                                                      std::vector<std::string>& lines) {
  std::map<std::string, TextureRecord, std::less<>> covers;
  const std::filesystem::path folder = shell_dir / "assets" / "store";
  std::map<std::string_view, const TextureRecord*> decoded;  // by file: placeholders of one file share it
  for (const auto& [name, file] : STORE_COVER_FILES) {
    const std::filesystem::path path = folder / std::string(file);
    // Only files that decoded are found here; after a failure the next placeholder of that file
    // tries again and reports its own line.
    if (auto same = decoded.find(file); same != decoded.end()) {
      lines.push_back("[client] Store cover '" + std::string(name) + "' \xE2\x86\x92 " + std::to_string(same->second->w) +
                      "x" + std::to_string(same->second->h));
      TextureRecord copy = *same->second;
      covers.insert_or_assign(std::string(name), std::move(copy));
      continue;
    }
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
    auto [at, inserted] = covers.insert_or_assign(std::string(name), std::move(rec));
    // Pointers to std::map values stay valid while other entries are inserted, so this one holds
    // until the function returns.
    decoded.emplace(file, &at->second);
  }
  return covers;
}

}  // namespace

void load_store_cover_textures(PlayProject& project, ClientContext& context) {
  std::vector<std::string> lines;
  project.store_cover_tex = decode_store_covers(context.shell_dir, lines);
  for (const auto& line : lines) context.print(line);
}

// Returns a copy by value, so the bake can adjust its layer gaps without touching the model.
std::optional<EditorObject> client_object_copy(const PlayProject& project) {
  if (!project.model || project.model->states.empty()) return std::nullopt;
  for (const auto& o : project.model->states.front()->objects) {
    if (o && o->name == CLIENT_OBJECT) return *o;
  }
  return std::nullopt;
}

double largest_view_scale(const ViewCrop& view, ScreenSize screen) {
  if (screen.w <= 0 || screen.h <= 0 || !(view.w > 0) || !(view.h > 0)) return 0;
  // A 1400 x 1000 view on a 1920 x 1080 screen gives min(1.371, 1.08) = 1.08; on 1280 x 720 the
  // 0.72 is raised to 1.
  return std::max(1.0, std::min(screen.w / view.w, screen.h / view.h));
}

std::pair<int, int> fitted_image_size(int w, int h, double bound_w, double bound_h) {
  if (w < 1 || h < 1 || !(bound_w > 0) || !(bound_h > 0)) return {w, h};
  // The larger ratio wins, so neither side falls below its bound: 1000 x 500 for a bound of 400 x
  // 300 gives 0.6 and becomes 600 x 300.
  const double factor = std::max(bound_w / w, bound_h / h);
  // Written as a negation so that a NaN factor also keeps the image as it is.
  if (!(factor < 1)) return {w, h};
  // Rounded up: a side one pixel short of the bound would be stretched on screen.
  return {std::clamp(static_cast<int>(std::ceil(w * factor - 1e-9)), 1, w),
          std::clamp(static_cast<int>(std::ceil(h * factor - 1e-9)), 1, h)};
}

namespace {

// One pass of the area average along rows (or, with the roles swapped, columns): each output
// sample is the mean of the input span it covers, partial pixels weighted by their share.
// Values are premultiplied floats, 4 per pixel.
std::vector<float> average_along(const std::vector<float>& in, int n, int lines, int to_n, bool along_rows) {
  std::vector<float> out(static_cast<std::size_t>(to_n) * lines * 4, 0.0f);
  // Input pixels per output sample. For 3 pixels to 2 it is 1.5: sample 0 takes pixel 0 with
  // weight 0.667 and pixel 1 with 0.333.
  const double step = static_cast<double>(n) / to_n;
  for (int o = 0; o < to_n; ++o) {
    const double from = o * step, to = from + step;
    // The cap at n keeps a rounding error in the last span from reading past the input.
    for (int i = static_cast<int>(std::floor(from)); i < std::min(n, static_cast<int>(std::ceil(to))); ++i) {
      const float weight = static_cast<float>((std::min<double>(i + 1, to) - std::max<double>(i, from)) / step);
      if (weight <= 0) continue;
      for (int line = 0; line < lines; ++line) {
        // Both layouts are row-major. Along columns, `lines` is the row width and i the row, so
        // the same loop serves both passes.
        const std::size_t src = along_rows ? (static_cast<std::size_t>(line) * n + i) : (static_cast<std::size_t>(i) * lines + line);
        const std::size_t dst = along_rows ? (static_cast<std::size_t>(line) * to_n + o) : (static_cast<std::size_t>(o) * lines + line);
        for (int k = 0; k < 4; ++k) out[dst * 4 + k] += weight * in[src * 4 + k];
      }
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> downscale_rgba(const std::vector<std::uint8_t>& rgba, int w, int h, int to_w, int to_h) {
  std::vector<float> pre(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < pre.size(); i += 4) {
    // Colour is scaled by alpha / 255 while alpha itself stays in 0..255, and the division at the
    // end relies on exactly this.
    const float a = rgba[i + 3] / 255.0f;
    for (int k = 0; k < 3; ++k) pre[i + k] = rgba[i + k] * a;
    pre[i + 3] = rgba[i + 3];
  }
  const std::vector<float> rows = average_along(pre, w, h, to_w, true);
  // The second pass runs over the already narrowed rows, so its line count is to_w, not w.
  const std::vector<float> both = average_along(rows, h, to_w, to_h, false);
  std::vector<std::uint8_t> out(both.size());
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (std::size_t i = 0; i < both.size(); i += 4) {
    const float a = both[i + 3];
    // Undoes the premultiplication. An opaque red pixel averaged evenly with a transparent one
    // gives 127.5 in both red and alpha, which returns to red 255 with alpha 128. Zero alpha is
    // written as black to avoid dividing by zero.
    for (int k = 0; k < 3; ++k) out[i + k] = a > 0 ? byte(both[i + k] * 255.0f / a) : 0;
    out[i + 3] = byte(a);
  }
  return out;
}

namespace {

using CoverMap = std::map<std::string, TextureRecord, std::less<>>;

// Works in two passes over the same table: first the largest drawn size of each file, then the
// shrinking. The bound must be complete before any image is touched, because placeholders of one
// file share the result.
void fit_covers(CoverMap& covers, const std::vector<std::unique_ptr<EditorObject>>& objects, double scale) {
  // The first object with the name counts, measured with the defaults used for drawing, so a
  // missing side is 100 here too.
  const auto placeholder_size = [&objects](std::string_view name) -> std::optional<std::pair<double, double>> {
    for (const auto& o : objects) {
      if (o && o->name == name) {
        const scene::Aabb box = rect_corners(*o);
        return std::pair{box.x1 - box.x0, box.y1 - box.y0};
      }
    }
    return std::nullopt;
  };
  const std::optional<std::pair<double, double>> events = placeholder_size(EVENTS_COVER_RECT);
  // The largest drawn size per file, over the placeholders that show it (the Events cover shows
  // some placeholders' images in its own rectangle).
  std::map<std::string, std::pair<double, double>, std::less<>> bound;
  for (const auto& [name, file] : STORE_COVER_FILES) {
    std::vector<std::pair<double, double>> shown;
    if (auto size = placeholder_size(name)) shown.push_back(*size);
    for (const auto& [product, placeholder] : EVENTS_COVER_BY_PRODUCT) {
      if (placeholder == name && events) shown.push_back(*events);
    }
    for (const auto& [w, h] : shown) {
      auto& b = bound[std::string(file)];
      // Width and height grow separately: placeholders of 300 x 200 and 200 x 300 give a bound of
      // 300 x 300 at scale 1.
      b = {std::max(b.first, w * scale), std::max(b.second, h * scale)};
    }
  }
  std::map<std::string, const TextureRecord*, std::less<>> done;  // by file: its fitted record
  for (const auto& [name, file] : STORE_COVER_FILES) {
    auto it = covers.find(name);
    const auto b = bound.find(file);
    // A file that no object in the list shows has no bound and keeps its decoded size; a record
    // whose pixels were already released is left alone.
    if (it == covers.end() || b == bound.end() || !it->second.rgba) continue;
    TextureRecord& rec = it->second;
    if (auto first = done.find(file); first != done.end()) {
      // The same file's image: shared, so it is uploaded once.
      rec.key = first->second->key, rec.w = first->second->w, rec.h = first->second->h;
      rec.rgba = first->second->rgba;
      rec.prepare_image();
      continue;
    }
    // Never enlarges, so an image smaller than its bound passes through unchanged and keeps its
    // key.
    const auto [w, h] = fitted_image_size(rec.w, rec.h, b->second.first, b->second.second);
    if (w != rec.w || h != rec.h) {
      rec.rgba = engine::make_pixel_buffer(downscale_rgba(*rec.rgba, rec.w, rec.h, w, h));
      rec.w = w, rec.h = h;
      // The key carries the size, so it has to follow the new one; otherwise the shrunken image
      // would go by the key of the full one.
      rec.key = "store_cover_" + std::filesystem::path(std::string(file)).stem().string() + "_" + std::to_string(w) +
                "x" + std::to_string(h);
      rec.prepare_image();
    }
    done.emplace(std::string(file), &rec);
  }
}

}  // namespace

void fit_store_covers(PlayProject& project, double scale) {
  // The negated test turns away NaN along with zero and negative scales.
  if (!(scale > 0) || !project.model || project.model->states.empty()) return;
  fit_covers(project.store_cover_tex, project.model->states.front()->objects, scale);
}

StartImages prepare_start_images(const PlayProject& project, const std::filesystem::path& shell_dir,
                                 ScreenSize screen) {
  StartImages images;
  // Without a "Client" object there is no background, and the covers are still prepared. An error
  // from the bake leaves this function before any cover is decoded.
  if (std::optional<EditorObject> client = client_object_copy(project)) {
    images.background = bake_client_background_texture(*client, project.client_bg);
    if (images.background)
      images.lines.push_back("[client] baked Client texture " + std::to_string(images.background->w) + "x" +
                             std::to_string(images.background->h));
  }
  images.covers = decode_store_covers(shell_dir, images.lines);
  // An unknown screen gives 0, and the covers then stay at their decoded size.
  const double scale = largest_view_scale(project.view, screen);
  if (scale > 0 && project.model && !project.model->states.empty()) {
    fit_covers(images.covers, project.model->states.front()->objects, scale);
    for (const auto& [name, rec] : images.covers)
      images.lines.push_back("[client] Store cover '" + name + "' kept at " + std::to_string(rec.w) + "x" +
                             std::to_string(rec.h) + " (the largest it is drawn at)");
  }
  return images;
}

void take_start_images(PlayProject& project, ClientContext& context, StartImages images) {
  // An absent background leaves the project's present one in place, while the covers are replaced
  // as a whole, even by an empty map.
  if (images.background) project.client_bg_tex = std::move(images.background);
  project.store_cover_tex = std::move(images.covers);
  for (const auto& line : images.lines) context.print(line);
}

bool shrink_if_one_colour(TextureRecord& rec) {
  // Images of 4 pixels or fewer are refused, so a record already reduced to 2 x 2 is not marked a
  // second time. The size test guarantees four bytes per pixel for the comparison below.
  if (!rec.rgba || rec.w * rec.h <= 4 || rec.rgba->size() != static_cast<std::size_t>(rec.w) * rec.h * 4) return false;
  const std::vector<std::uint8_t>& px = *rec.rgba;
  for (std::size_t i = 4; i < px.size(); i += 4) {
    if (std::memcmp(&px[i], px.data(), 4) != 0) return false;
  }
  char colour[9];
  std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", px[0], px[1], px[2], px[3]);
  std::vector<std::uint8_t> small;
  // Four copies of the first pixel make the 2 x 2 image. They must be taken before rec.rgba is
  // replaced, because px refers to the old buffer.
  for (int i = 0; i < 4; ++i) small.insert(small.end(), px.begin(), px.begin() + 4);
  // Records that shared a key hold the same pixels, so they get the same new key here and still
  // count as one upload.
  rec.key += std::string("_one_colour_") + colour;
  rec.w = rec.h = 2;
  rec.rgba = engine::make_pixel_buffer(std::move(small));
  rec.prepare_image();
  return true;
}

void make_textures_resident(PlayProject& project, const ResidentUpload& upload) {
  std::vector<std::string> uploaded;
  const auto hand_over = [&](TextureRecord& rec) {
    // A record without pixels has nothing to hand over, so a repeated call passes over those
    // already resident.
    if (!rec.rgba) return;
    shrink_if_one_colour(rec);
    // Looked up only after the shrinking, since that can change the key.
    const bool known = std::find(uploaded.begin(), uploaded.end(), rec.key) != uploaded.end();
    if (!known) {
      // After a failed upload the key is not listed, so another record with the same key tries
      // again.
      if (!upload(rec)) return;
      uploaded.push_back(rec.key);
    }
    // Pixels go only once the renderer holds the key. The image is prepared again afterwards so
    // that it reflects the resident state.
    rec.rgba.reset();
    rec.resident = true;
    rec.prepare_image();
  };
  if (project.client_bg_tex) hand_over(*project.client_bg_tex);
  for (auto& [name, rec] : project.store_cover_tex) hand_over(rec);
}

// Greedy wrapping: each word joins the line while the measured width fits. Reading by words folds
// every run of blanks and line breaks in the source text into one space or one new break.
std::string wrap_store_description(std::string_view text, double max_width, double font_size) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> lines;
  std::string current, word;
  while (in >> word) {
    std::string trial = current.empty() ? word : current + " " + word;
    // A word wider than the limit stands alone on its line; without the test for an empty line, an
    // empty line would be pushed before it.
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
  // The model must be set before this call; only its first state is changed.
  EditorModel& m = *project.model;
  if (m.states.empty()) return;
  bool changed = false;
  for (auto& op : m.states.front()->objects) {
    EditorObject& o = *op;
    std::string_view description;
    // The table is the outer loop, so for an object with several matching tags the table's order
    // decides, not the order of its tags.
    for (const auto& [tag, text] : STORE_DESCRIPTIONS_BY_TAG) {
      for (const auto& t : o.condition_tags) {
        if (t == tag && description.empty()) description = text;
      }
      if (!description.empty()) break;
    }
    if (description.empty()) continue;
    const double width = std::max(1.0, o.rect_w != 0 ? o.rect_w : o.box_width);
    // Tags also sit on smaller objects; anything narrower than 400 keeps its own text.
    if (width < 400) continue;
    // Wide tagged objects with exactly one of these texts are labels in their own right and are
    // not overwritten.
    if (o.text == "Store" || o.text == "Purchase" || o.text == "Text" || o.text == "$ 5" || o.text == "$5") continue;
    const double height = std::max(1.0, o.rect_h != 0 ? o.rect_h : 200.0);
    const double pad = o.pad_left != 0 ? o.pad_left : 20.0;
    // The text wraps inside the padding set below: a width of 500 with padding 20 leaves 460. The
    // floor of 40 keeps a huge padding from making the limit negative.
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
  // Reported once after the loop, and only if some object changed.
  if (changed) note_visibility_changed(project);
}

scene::Aabb rect_corners(const EditorObject& o) {
  // The object's x and y are its centre. A side of exactly 0 means unset and becomes 100, while a
  // negative or tiny one becomes 1.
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
      // A failing product query counts as no product, so one bad answer does not stop the frame.
      try {
        product = context.slots->events->cover_product();
      } catch (...) {
        product.clear();
      }
    }
    const std::string_view placeholder = lookup(EVENTS_COVER_BY_PRODUCT, product);
    // An empty placeholder name is treated as no cover, even if the map had an entry under it.
    if (auto it = project.store_cover_tex.find(placeholder); !placeholder.empty() && it != project.store_cover_tex.end())
      tex = &it->second;
    if (!tex || !tex->drawable()) return true;  // the Events placeholder itself is never drawn
  } else {
    auto it = project.store_cover_tex.find(o.name);
    if (it == project.store_cover_tex.end() || !it->second.drawable()) return false;
    tex = &it->second;
  }
  const scene::Aabb box = rect_corners(o);
  // The corners are set on every draw because the Events rectangle borrows another placeholder's
  // record, so one record can be drawn in two places.
  engine::ImageRectOptions& image = const_cast<TextureRecord*>(tex)->image;
  image.corner_0 = engine::Vec3{box.x0, box.y0, 0};
  image.corner_3 = engine::Vec3{box.x1, box.y1, 0};
  image.background = under_solids;
  renderer.draw_image_rect(image);
  // The black frame follows the image along the same box; under_solids applies to the image only.
  renderer.draw_rectangle({.color = engine::Color{0, 0, 0, 1},
                           .fill = false,
                           .width = 6,
                           .transparency = 1,
                           .corner_0 = engine::Vec3{box.x0, box.y0, 0},
                           .corner_3 = engine::Vec3{box.x1, box.y1, 0}});
  return true;
}

}  // namespace morlo::runtime

// shell/runtime/load.cpp — reading the played project and patching it for play: start conditions,
// the Friends/Chat panel made page-independent, the condition wrappers, the shell's named controls,
// sample friends rows, the view crop with the baked background, covers, descriptions and the
// update buttons.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "designer/model/layer_colors.h"
#include "designer/model/list_presets.h"
#include "designer/model/project_document.h"
#include "designer/model/text_rules.h"
#include "designer/scene/object_geometry.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/page_styles.h"
#include "shell/runtime/screen_slots.h"
#include "shell/runtime/update_banner.h"

namespace morlo::runtime {

// ---- context and project ----------------------------------------------------------------------

ClientContext::~ClientContext() {
  wait_background();
  forget_update_outcome(*this);
}

void ClientContext::print(std::string_view line) {
  std::lock_guard lock(console_mutex_);
  if (console) {
    console(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void ClientContext::run_in_background(std::function<void()> job) {
  std::erase_if(jobs_, [](std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  jobs_.push_back(std::async(std::launch::async, std::move(job)));
}

void ClientContext::wait_background() {
  for (auto& f : jobs_) f.wait();
  jobs_.clear();
}

void FrontHandOver::clear() {
  friends_chat.clear();
  change_password.clear();
  payment.clear();
  purchase_confirm.clear();
  events_sure.clear();
  open_dropdowns.clear();
  suppress_friends_overlay = false;
}

PlayProject::PlayProject() = default;
PlayProject::~PlayProject() {
  // The wrappers on the model hold the cache weakly; drop the model first so nothing outlives it.
  model.reset();
}

EditorObject* PlayProject::find(std::string_view name) const {
  auto it = names.find(name);
  return it == names.end() ? nullptr : it->second.last;
}

EditorObject* PlayProject::find_first(std::string_view name) const {
  auto it = names.find(name);
  return it == names.end() ? nullptr : it->second.first;
}

void PlayProject::rebuild_names() {
  names.clear();
  if (!model || model->states.empty()) return;
  for (auto& o : model->states.front()->objects) {
    NameEntry& e = names[o->name];
    if (!e.first) e.first = o.get();
    e.last = o.get();
  }
}

namespace {

model::HitboxAction cond_click(std::string_view name, std::string_view mode) {
  return model::HitboxAction{{"type", "condition"}, {"condition_id", std::string(name)}, {"mode", std::string(mode)},
                             {"event", "click"}};
}

model::ActionList nav_actions_for(std::string_view page) {
  return {model::HitboxAction{{"type", "disable_current_condition"}, {"event", "click"}}, cond_click(page, "on")};
}

void give_hitbox(EditorObject& o) {
  o.has_hitbox = true;
  o.hitbox_defaults_seeded = true;
}

bool has_states(EditorModel& m) { return !m.at_forest_root() && !m.states.empty(); }

std::string read_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

bool signed_in_for_start(ClientContext& context) {
  if (!context.services.is_logged_in) return false;
  try {
    return context.services.is_logged_in();
  } catch (...) {
    return false;  // an unknown session is treated as signed out, never as signed in
  }
}

void ensure_default_screen(EditorModel& m, bool signed_in) {
  if (!has_states(m)) return;
  auto& conds = m.current().conditions;
  bool any = false;
  for (auto& c : conds) {
    c.active = signed_in ? (c.name == "Home" || c.name == "Friends, Chat closed") : c.name == "Login";
    any = any || c.active;
  }
  if (!any && !conds.empty()) conds.front().active = true;
}

void ensure_friends_chat_global(EditorModel& m, ClientContext& context) {
  if (!has_states(m)) return;
  int changed = 0;
  for (auto& o : m.current().objects) {
    model::TextList kept;
    bool any_panel = false;
    for (const auto& t : o->condition_tags) {
      if (t.empty()) continue;
      if (name_in(FRIENDS_CHAT_CONDITION_TAGS, t)) {
        any_panel = true;
        kept.push_back(t);
      }
    }
    if (any_panel && kept != o->condition_tags) {
      o->condition_tags = std::move(kept);
      ++changed;
    }
  }
  if (changed > 0) context.print("[client] Chat/Friends untagged from pages (" + std::to_string(changed) + ")");
}

void ensure_chat_friends_hitboxes(EditorModel& m) {
  if (!has_states(m)) return;
  for (auto& o : m.current().objects) {
    for (const auto& t : FRIENDS_CHAT_TOGGLES) {
      if (o->name == t.object) {
        give_hitbox(*o);
        o->hitbox_actions = {cond_click(t.on, "on"), cond_click(t.off, "off")};
      }
    }
    if (name_in(CHAT_SEND_CONTROLS, o->name)) {
      give_hitbox(*o);
      o->hitbox_actions.clear();
    }
  }
}

void ensure_window_chrome(EditorModel& m) {
  if (!has_states(m)) return;
  for (auto& o : m.current().objects) {
    if (o->name == CLIENT_TITLE_OBJECT) {
      o->text = std::string(BRAND_TEXT);
      give_hitbox(*o);
      try {
        scene::apply_textbox_border_padding(*o);
      } catch (...) {
      }
    }
    if (name_in(WINDOW_CHROME_NAMES, o->name)) o->condition_tags.clear();
    if (o->name == WINDOW_BTN_CLOSE || o->name == WINDOW_BTN_MAXIMIZE || o->name == WINDOW_BTN_MINIMIZE ||
        o->name == LEGACY_CLOSE_NAME) {
      give_hitbox(*o);
      o->hitbox_actions.clear();
    }
  }
}

void ensure_purchase_hitboxes(EditorModel& m) {
  if (!has_states(m)) return;
  for (auto& o : m.current().objects) {
    if (!name_in(STORE_PURCHASE_BUTTONS, o->name)) continue;
    o->hitbox_actions.clear();
    if (o->transparency > 0.01) give_hitbox(*o);
  }
}

void ensure_settings_hitboxes(EditorModel& m) {
  if (!has_states(m)) return;
  for (auto& o : m.current().objects) {
    if (name_in(DISPLAY_MODE_BUTTONS, o->name)) {
      give_hitbox(*o);
      o->hitbox_actions.clear();
    }
  }
}

int ensure_nav_hitboxes(EditorModel& m, ClientContext& context) {
  if (!has_states(m)) return 0;
  int count = 0;
  for (auto& o : m.current().objects) {
    std::string_view page = lookup(NAV_BUTTON_TO_PAGE, o->name);
    if (page.empty() && o->condition_tags.empty()) {
      const std::string_view text = model::trim(o->text);
      for (std::string_view p : PAGE_CONDITIONS) {
        if (p == text) page = p;
      }
    }
    if (page.empty()) continue;
    if (o->name == "Profile" && o->condition_tags == model::TextList{"Profile"} && !o->has_hitbox && o->y > 120)
      continue;
    give_hitbox(*o);
    o->hitbox_actions = nav_actions_for(page);
    ++count;
  }
  context.print("[client] nav hitboxes wired (" + std::to_string(count) + ")");
  return count;
}

void ensure_add_payment_hitboxes(EditorModel& m) {
  if (!has_states(m)) return;
  for (auto& o : m.current().objects) {
    const std::string text = model::ascii_lower(model::trim(o->text));
    if (!name_in(PAYMENT_CONTROL_NAMES, o->name) && !name_in(PAYMENT_CONTROL_TEXTS, text)) continue;
    give_hitbox(*o);
    for (const auto& t : o->condition_tags) {
      if (t.find("Purchase") != std::string::npos) {
        o->hitbox_actions.clear();
        break;
      }
    }
  }
}

void seed_friends_lists(EditorModel& m) {
  model::TextRows rows;
  try {
    rows = model::build_friends_list_items();
  } catch (...) {
    rows.clear();
  }
  if (rows.empty()) rows = {{"sample_friend", "1000000001"}, {"sample_buddy", "1000000002"}};
  for (auto& root : m.states) {
    for (auto& o : root->objects) {
      if (o->kind != model::KIND_LIST) continue;
      const std::string type = model::ascii_lower(o->list_type);
      if ((type == "friends" || type == "friends_search" || type.empty()) && o->list_items.empty()) o->list_items = rows;
    }
  }
}

std::array<int, 4> rgb01_to_rgba255(const Rgb& c) {
  auto ch = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v * 255.0), 0.0, 255.0)); };
  return {ch(c[0]), ch(c[1]), ch(c[2]), 255};
}

ViewFrame set_view_from_client(PlayProject& project, ClientContext& context, bool bake) {
  ViewFrame f{0, 0, project.scene_w, project.scene_h, 10};
  EditorObject* client = nullptr;
  EditorModel& m = *project.model;
  if (!m.states.empty()) {
    for (auto& o : m.states.front()->objects) {
      if (o->name == CLIENT_OBJECT) {
        client = o.get();
        break;
      }
    }
  }
  if (client) {
    const double w = client->rect_w != 0 ? client->rect_w : project.scene_w;
    const double h = client->rect_h != 0 ? client->rect_h : project.scene_h;
    f = {client->x - w / 2, client->y - h / 2, client->x + w / 2, client->y + h / 2,
         client->corner_radius != 0 ? client->corner_radius : 10};
    if (!client->rect_layer_colors.empty() && !client->rect_layer_colors.front().is_fade())
      project.client_bg = color_primary(client->rect_layer_colors.front());
  }
  project.view = {f.x0, f.y0, std::max(1.0, f.x1 - f.x0), std::max(1.0, f.y1 - f.y0)};
  project.client_bg_tex.reset();
  if (client && bake) {
    project.client_bg_tex = bake_client_background_texture(*client, project.client_bg);
    if (project.client_bg_tex)
      context.print("[client] baked Client texture " + std::to_string(project.client_bg_tex->w) + "x" +
                    std::to_string(project.client_bg_tex->h));
  }
  return f;
}

std::unique_ptr<PlayProject> load_client_model_from_text(std::string_view text, const std::filesystem::path& path,
                                                         ClientContext& context, const LoadOptions& options) {
  auto project = std::make_unique<PlayProject>();
  project->path = path;
  if (options.previous) {
    project->scene_w = options.previous->scene_w;
    project->scene_h = options.previous->scene_h;
    project->client_bg = options.previous->client_bg;
  }
  const Json doc = model::parse_project_text(text);
  auto number = [&](const char* key) -> double {
    auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  if (double sw = number("scene_w"); sw != 0) project->scene_w = sw;
  if (double sh = number("scene_h"); sh != 0) project->scene_h = sh;
  {
    model::ProjectContent content = model::project_from_dict(doc);
    project->model = std::make_unique<EditorModel>(std::move(content.model));
    project->settings = std::move(content.settings);
  }
  EditorModel& m = *project->model;
  if (!m.states.empty() && m.state_path.empty()) m.select_state_path(std::vector<int>{0});

  // Library refresh: off the main thread; its console lines stay.
  if (signed_in_for_start(context) && context.services.refresh_library) {
    auto refresh = context.services.refresh_library;
    ClientContext* ctx = &context;
    context.run_in_background([refresh, ctx] {
      try {
        refresh();
        ctx->print("[client] library synced from API");
      } catch (const std::exception& e) {
        ctx->print(std::string("[client] library sync: ") + e.what());
      }
    });
  }
  ensure_default_screen(m, signed_in_for_start(context));
  ensure_friends_chat_global(m, context);
  ensure_chat_friends_hitboxes(m);
  install_friends_chat_page_persist(*project, context);
  ensure_window_chrome(m);
  ensure_purchase_hitboxes(m);
  ensure_settings_hitboxes(m);
  ensure_nav_hitboxes(m, context);
  ensure_add_payment_hitboxes(m);
  project->rebuild_names();
  if (context.slots && context.slots->form_error) {
    try {
      context.slots->form_error->ensure_input_hitboxes(*project);
    } catch (...) {
    }
  }
  sync_settings_labels(*project, context);
  sync_nav_dark_positions(*project);
  seed_friends_lists(m);
  set_view_from_client(*project, context, options.bake_background);
  if (options.load_covers) load_store_cover_textures(*project, context);
  apply_store_descriptions(*project, context);
  try {
    ensure_hitboxes(*project);
    const bool on_launch = context.services.check_on_launch ? context.services.check_on_launch() : true;
    if (on_launch && context.services.check_async) {
      // The outcome lands in the updater; the banner reads it every frame.
      std::shared_future<bool> started = context.services.check_async().share();
      context.run_in_background([started] { started.wait(); });
    }
  } catch (const std::exception& e) {
    context.print(std::string("[client] update check skip: ") + e.what());
  }
  return project;
}

ProjectPaths project_paths(const std::filesystem::path& shell_dir, const std::filesystem::path& designer_dir,
                           bool installed) {
  ProjectPaths p;
  if (!installed) p.live = designer_dir / "games" / "new_game" / "project.json";
  p.local = shell_dir / "ui_scenes" / "client_ui.json";
  return p;
}

namespace {
bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}
std::string shown(const std::filesystem::path& p) { return p.empty() ? std::string(".") : p.string(); }
}  // namespace

std::filesystem::path resolve_project_path(const ProjectPaths& paths) {
  if (is_file(paths.live)) return paths.live;
  if (is_file(paths.local)) return paths.local;
  throw std::runtime_error("No client UI project found.\n  tried: " + shown(paths.live) + "\n  tried: " +
                           shown(paths.local));
}

std::unique_ptr<PlayProject> load_client_model(const std::filesystem::path& path, ClientContext& context,
                                               const LoadOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error("No such file: " + path.string());
  return load_client_model_from_text(read_file_text(path), path, context, options);
}

}  // namespace morlo::runtime

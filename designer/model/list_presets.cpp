// designer/model/list_presets.cpp — list types, presets, friend codes and the sample friends directory.
#include "designer/model/list_presets.h"

#include <algorithm>
#include <cstdlib>

#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

constexpr std::array<std::string_view, 2> FRIENDS_COLUMNS = {"Username", "Friend Code"};
constexpr std::array<std::string_view, 1> DROPDOWN_COLUMNS = {"Value"};

// Each type that normalize_list_type can return has an entry here, and a new type needs both. The
// two friends entries differ only in their type; only the dropdown sets a collapsed row count.
const std::array<ListTypePreset, 3> PRESETS = {{
    {.list_type = LIST_TYPE_FRIENDS, .title = "Friends List", .columns = FRIENDS_COLUMNS, .max_items = 100, .show_title = true, .show_header = true, .collapsed_rows = std::nullopt},
    {.list_type = LIST_TYPE_FRIENDS_SEARCH, .title = "Friends List", .columns = FRIENDS_COLUMNS, .max_items = 100, .show_title = true, .show_header = true, .collapsed_rows = std::nullopt},
    {.list_type = LIST_TYPE_DROPDOWN,
     .title = "Dropdown",
     .columns = DROPDOWN_COLUMNS,
     .max_items = 64,
     .show_title = true,
     .show_header = false,
     .collapsed_rows = 1},
}};

// Keeps the last ten digits and pads shorter numbers with zeros on the left: 42 becomes
// "0000000042" and 12345678901 becomes "2345678901".
std::string ten_digits(unsigned long long value) {
  std::string digits = std::to_string(value % 10'000'000'000ULL);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return digits;
}

}  // namespace

std::span<const ListTypePreset> list_type_presets() { return PRESETS; }

// The match is exact, so aliases must go through normalize_list_type first. The pointer refers to
// the static table and stays valid; an unknown type gives null.
const ListTypePreset* find_list_type_preset(std::string_view list_type) {
  for (const ListTypePreset& preset : PRESETS) {
    if (preset.list_type == list_type) return &preset;
  }
  return nullptr;
}

// Case and surrounding blanks do not matter, so " Drop_Down " is a dropdown. Text that matches no
// alias, including empty text, becomes the plain friends type, so the result is always one of the
// three types.
std::string normalize_list_type(std::string_view list_type) {
  const std::string text = ascii_lower(trim(list_type));
  if (text == "dropdown" || text == "drop_down" || text == "dropdown_menu" || text == "menu") {
    return std::string(LIST_TYPE_DROPDOWN);
  }
  if (text == "friends_search" || text == "friends-search" || text == "friendssearch" || text == "friend_search") {
    return std::string(LIST_TYPE_FRIENDS_SEARCH);
  }
  return std::string(LIST_TYPE_FRIENDS);
}

bool is_friends_search_list(const EditorObject& object) {
  // The stored type is normalised for the comparison only, so an object still holding an alias
  // such as "friends-search" is recognised without being changed.
  return normalize_list_type(object.list_type) == LIST_TYPE_FRIENDS_SEARCH;
}

std::string normalize_friends_search_mode(std::string_view mode) {
  std::string text = ascii_lower(trim(mode));
  // A mode outside FRIENDS_SEARCH_MODES falls back to "base", the same mode that applying a
  // friends preset sets.
  if (std::find(FRIENDS_SEARCH_MODES.begin(), FRIENDS_SEARCH_MODES.end(), text) == FRIENDS_SEARCH_MODES.end()) {
    return "base";
  }
  return text;
}

// Sets the type, title, columns and display flags from the preset, then fits the existing rows to
// it. Rows within the limit are kept, but a custom title or custom columns are replaced, even when
// the same type is applied again.
void apply_list_type_preset(EditorObject& object, std::optional<std::string_view> list_type) {
  // Without a given type the object's own is normalised. The view into object.list_type is safe to
  // pass because the result is a separate string, built before the assignment.
  object.list_type = normalize_list_type(list_type ? *list_type : std::string_view(object.list_type));
  const ListTypePreset* preset = find_list_type_preset(object.list_type);
  if (preset == nullptr) preset = find_list_type_preset(LIST_TYPE_FRIENDS);

  object.list_title = preset->title.empty() ? std::string("List") : std::string(preset->title);
  object.list_columns.assign(preset->columns.begin(), preset->columns.end());
  if (object.list_columns.empty()) object.list_columns = {"Column"};
  object.list_show_title = preset->show_title;
  object.list_show_header = preset->show_header;
  // A negative limit would become a huge size in the cast and switch the trimming off, so it is
  // raised to 0 first.
  const size_t limit = static_cast<size_t>(std::max(0, preset->max_items));

  const bool dropdown = object.list_type == LIST_TYPE_DROPDOWN;
  // Only an empty dropdown is filled with the resolutions; existing rows and their selection
  // survive a repeated call.
  if (dropdown && object.list_items.empty()) {
    for (std::string_view resolution : COMMON_RESOLUTIONS) object.list_items.push_back({std::string(resolution)});
    const auto found = std::find(COMMON_RESOLUTIONS.begin(), COMMON_RESOLUTIONS.end(), DEFAULT_RESOLUTION);
    // The position of DEFAULT_RESOLUTION in the source array is also its row number, because the
    // rows were added in the same order to an empty list.
    object.list_selected_row =
        found == COMMON_RESOLUTIONS.end() ? 0 : static_cast<int>(found - COMMON_RESOLUTIONS.begin());
  }
  // Rows past the limit are dropped from the end, so 120 friends become the first 100. This
  // precedes the scroll and selection checks, which depend on the final row count.
  if (object.list_items.size() > limit) object.list_items.resize(limit);

  const int count = static_cast<int>(object.list_items.size());
  // The empty list is handled apart because std::clamp requires its upper bound not to be below
  // the lower one, and count - 1 would be -1.
  object.list_scroll = count == 0 ? 0 : std::clamp(object.list_scroll, 0, count - 1);
  // A selection past the end moves to the first row, or to -1 when there are no rows. With 5 rows,
  // 7 becomes 0; a negative selection is left as it is.
  if (object.list_selected_row >= count) object.list_selected_row = count == 0 ? -1 : 0;

  if (dropdown) {
    object.list_dropdown_open = false;
    // Only a dropdown has its visible row count set here; the friends types keep the list_rows
    // they had.
    object.list_rows = preset->collapsed_rows.value_or(1);
  } else if (object.list_type == LIST_TYPE_FRIENDS_SEARCH) {
    object.list_friends_mode = "base";
    object.list_friends_query.clear();
    object.list_friends_query_focus = false;
    // The search type also drops its stored base rows, while the plain friends branch below resets
    // the mode and the query but leaves those rows alone.
    object.list_friends_base_items.clear();
    object.list_title = "Friends List";
  } else {
    object.list_friends_mode = "base";
    object.list_friends_query.clear();
    object.list_friends_query_focus = false;
  }
}

// Takes the first ten digits of the text and ignores everything else, so "12-34" becomes
// "0000001234" and digits after the tenth are dropped. Without a single digit the code comes from
// the seed: a seed of -7 gives "0000000007".
std::string normalize_friend_code(std::string_view raw, long long seed) {
  std::string digits;
  for (char c : raw) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (digits.size() == 10) return digits;
    }
  }
  if (!digits.empty()) return std::string(10 - digits.size(), '0') + digits;
  // |seed| without overflow for the most negative value.
  const unsigned long long magnitude =
      seed < 0 ? 0ULL - static_cast<unsigned long long>(seed) : static_cast<unsigned long long>(seed);
  return ten_digits(magnitude);
}

TextRows build_friends_list_items(int max_n) {
  TextRows rows;
  // The request is limited to the size of the sample table, and a negative one gives no rows.
  const size_t count = static_cast<size_t>(std::clamp(max_n, 0, static_cast<int>(SAMPLE_FRIENDS.size())));
  rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const SampleFriend& entry = SAMPLE_FRIENDS[i];
    rows.push_back({std::string(entry.username),
                    normalize_friend_code(entry.friend_code, static_cast<long long>(i + 1))});
  }
  return rows;
}

TextRows generated_friends_list_items(int max_n) {
  TextRows rows;
  const int count = std::clamp(max_n, 0, 10);
  for (int i = 1; i <= count; ++i) {
    // The product is computed in 64 bits because it exceeds 32 bits from row 4 on. Row 10 gives
    // 11111111110, which ten_digits cuts to "1111111110", still different from row 1 with
    // "1111111111".
    rows.push_back({"Friend " + std::to_string(i), ten_digits(static_cast<unsigned long long>(i) * 1'111'111'111ULL)});
  }
  return rows;
}

// Made-up handles and codes; the system relies only on the count, the form and the fixed order.
const std::array<SampleFriend, 100> SAMPLE_FRIENDS = {{
    {"AmberFalcon4", "9216064405"},
    {"Frost_Comet", "8521059906"},
    {"Cobalt_Willow", "0997005541"},
    {"Quiet_Lynx", "3277461265"},
    {"IvoryNomadRunner", "1023616375"},
    {"GoldenDrifter", "0193022523"},
    {"SilverOwl4", "4756990702"},
    {"ShadowMeadow23", "6043754647"},
    {"CrimsonHeron57", "4365320396"},
    {"PixelQuillRunner", "6500172663"},
    {"WildMoth", "0025433965"},
    {"IvoryNomad2", "3278324291"},
    {"LunarPandaRunner", "7489706939"},
    {"Mellow_Willow", "2593874982"},
    {"OliveFalcon1", "8414848073"},
    {"CopperGlacier", "2493512798"},
    {"WittyRavenRunner", "8509854189"},
    {"IvoryHarborRunner", "0849394714"},
    {"Echo_Otter22", "2366655577"},
    {"Brave_Falcon", "0473156433"},
    {"JollyPandaHunter", "3211681450"},
    {"Witty_Yeti9", "5278644353"},
    {"WittyPebble", "4419156355"},
    {"Pixel_Nomad", "1590630267"},
    {"MistyLanternKing2", "1137061080"},
    {"Maple_Rider95", "6562133200"},
    {"CosmicBadger4", "7970455163"},
    {"Crimson_Drifter", "4000214617"},
    {"Crimson_Otter", "2346818746"},
    {"LunarThistleKnight", "8728300334"},
    {"SolarWolf79", "6876852253"},
    {"CobaltComet", "0494472502"},
    {"Brave_Otter", "5751195532"},
    {"HollowMoth85", "2168306578"},
    {"Copper_Lantern48", "4397075305"},
    {"ShadowOtter", "6439093753"},
    {"Stormy_Raven22", "7274364272"},
    {"Misty_Heron", "4905560157"},
    {"CosmicHeron1", "7689519454"},
    {"Shadow_Wolf_King76", "2253338896"},
    {"Brave_Lantern", "0684436369"},
    {"FrostWolf", "1228889066"},
    {"Ivory_Otter7", "4581097263"},
    {"RustyThistle5", "1934519945"},
    {"Silver_Moth", "0895636199"},
    {"Velvet_Raven_Rider", "7115599662"},
    {"NobleFox", "3532528345"},
    {"AmberGlacierKnight", "1811379641"},
    {"Solar_Quill38", "7614567977"},
    {"Shadow_Harbor", "6968903986"},
    {"CrimsonSparrow", "7071244338"},
    {"NobleRaven", "4526956002"},
    {"VelvetFox", "8579191651"},
    {"TidalDrifterRider", "5157702660"},
    {"JollyRiderByte6", "4673208223"},
    {"SunnyTiger2", "3471377462"},
    {"Ivory_Raven5", "9549924255"},
    {"BoldPanda7", "3746209251"},
    {"Pixel_Wolf", "2640424226"},
    {"Nimble_River", "7038562357"},
    {"Copper_Falcon", "3205948913"},
    {"GoldenHeronKnight5", "9893062982"},
    {"BoldRiver9", "8488055783"},
    {"AmberWalrus1", "2144630977"},
    {"RapidMeadowSong", "0917658724"},
    {"Copper_Beacon_Dash", "2520819423"},
    {"CobaltFalcon", "7956016283"},
    {"TidalQuill", "7776742497"},
    {"Misty_Pine_Storm", "8357178914"},
    {"JollyLantern4", "9071469611"},
    {"HollowMeadow", "7237500417"},
    {"Silver_Canyon", "0723920375"},
    {"Golden_Canyon", "2758111398"},
    {"NimbleRaven", "0578985893"},
    {"TidalMaple2", "3999254935"},
    {"JollyLynx", "1928135399"},
    {"IvoryLantern4", "3763541912"},
    {"VelvetCanyon8", "4112566016"},
    {"LuckyHeron5", "1873336698"},
    {"Cobalt_Rider_Song1", "4187497640"},
    {"GoldenTiger4", "3201263060"},
    {"Brave_Wolf_Storm", "0776059083"},
    {"Amber_Rocket_Dash3", "9722195921"},
    {"GoldenBadger5", "2005208496"},
    {"BoldTiger10", "6390832414"},
    {"Bold_Walrus7", "0285367704"},
    {"Lunar_Falcon28", "5067696418"},
    {"MapleBeacon17", "2568817168"},
    {"FrostThistle21", "1100044133"},
    {"Silver_Heron_Byte", "9861546649"},
    {"NobleRiver96", "7010133383"},
    {"Shadow_Willow", "8781070740"},
    {"Frost_Rider_Star8", "8246173706"},
    {"Cobalt_Pine_Runner", "0901084012"},
    {"SunnyBeaconSong6", "7113821127"},
    {"RapidSparrowStar2", "9501665417"},
    {"Solar_Moth_Storm", "1557405248"},
    {"QuietPebble49", "0699106137"},
    {"ShadowPineByte", "9474777110"},
    {"RapidMeadowKing", "2585507555"},
}};

}  // namespace morlo::model

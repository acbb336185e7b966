// shell/runtime/update_banner.h — the update banner, the "Update Now" and "Update" buttons and their
// hover looks, bound to the in-place updater.
#pragma once

#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::runtime {

void ensure_hitboxes(PlayProject& project);
// Per frame: banner and hover conditions from the updater and the cursor; also takes the outcome of
// a check a press started and prints it.
void apply_update_banner(PlayProject& project, ClientContext& context, std::optional<std::pair<double, double>> cursor);
// A press on "Update" or "Update Now": the status text; absent for any other name.
std::optional<std::string> handle_update_click(PlayProject& project, ClientContext& context, std::string_view name);
// Whether a press's check is still running.
bool update_check_pending(const ClientContext& context);
// The reason the last update started from the banner failed; absent when it did not fail (or a
// retry is under way). The banner shows it with "Update failed" and "Retry".
std::optional<std::string> update_failure(const ClientContext& context);
// Drops what the banner kept for the context (its apply's outcome); the context is going.
void forget_update_outcome(const ClientContext& context);

}  // namespace morlo::runtime

// shell/view_fit.h — what part of the scene a window shows when its shape is not the view's (a full
// screen of another ratio): the scene is scaled to fit, never stretched, and the strips beside it show
// the window's background.
#pragma once

#include <utility>

#include "shared_engine/draw_api.h"
#include "shell/runtime/play_project.h"

namespace morlo::shell {

// The scene rectangle a win_w x win_h window shows of `view` with the scene's proportions kept: the view
// itself when the shapes agree, else the view widened (or heightened) about its centre.
runtime::ViewCrop fitted_view(const runtime::ViewCrop& view, int win_w, int win_h);

// The scene point under the window pixel (mx, my) when `shown` is drawn over the whole window.
std::pair<double, double> window_to_shown(const runtime::ViewCrop& shown, double mx, double my, double win_w,
                                          double win_h);

// Covers what `shown` holds beyond `view` in `colour`, in front of everything drawn before, so no part
// of the scene outside the view shows in the strips.
void cover_outside_view(engine::DrawApi& draw, const runtime::ViewCrop& view, const runtime::ViewCrop& shown,
                        const Rgb& colour);

}  // namespace morlo::shell

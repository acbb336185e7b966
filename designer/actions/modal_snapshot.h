// designer/actions/modal_snapshot.h — what an object's Points or Layers dialog may change before its
// OK, kept on the object when the dialog opens so that Cancel can put it back: the pads, border and
// its stroke widths (the border's refit copies the rectangle's width into the border's), box and
// border-rectangle size and corners, the underline switch and offset, the main colour and
// every layer stack. The snapshot rides on the object as a run-time attachment and is never saved.
#pragma once

#include "designer/model/records.h"

namespace morlo::actions {

void take_cancel_snapshot(model::EditorObject& object);
// Puts the snapshot back and drops it; false when the object holds none.
bool restore_cancel_snapshot(model::EditorObject& object);
void drop_cancel_snapshot(model::EditorObject& object);

}  // namespace morlo::actions

// The alert dialog: its own canvas, drawn over every other, kept alive across scene loads.
#pragma once

namespace vr {
class Engine;
}

namespace scenes {

/// Builds the dialog and its AlertMessage; a second build removes itself, keeping the first.
void buildAlertDialog(vr::Engine& e);

}  // namespace scenes

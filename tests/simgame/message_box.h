// The game's copy of user32's MessageBoxA starts with a jump into the simulated game, which
// logs what the box would have shown and answers as if the player had pressed OK. Without
// it, under Wine without a display the call returns at once with nothing to check.
#pragma once

namespace simgame {

bool InterceptMessageBox();

}  // namespace simgame

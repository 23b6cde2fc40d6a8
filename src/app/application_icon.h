#pragma once

namespace pavo {

// Gives the application's windows the program's own icon (embedded in the
// program), once; later calls do nothing. Called before the first window or
// box shows.
void UseApplicationIcon();

} // namespace pavo

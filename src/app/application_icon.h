#pragma once

namespace pavo {

// Gives the application's windows the program's own icon (embedded in the
// program), once; later calls do nothing. Left until page 1 is painted or a
// box is to be shown: decoding the icon's pictures costs start-up as much as
// the pictures of page 1 and 2.
void UseApplicationIcon();

} // namespace pavo

#pragma once

namespace pavo {

// What assistive technologies (screen readers, through AT-SPI) are told of
// the page: the page area is a picture named by its page number and picture
// file (TForm1::PageName), holding the text lines shown, each named by its
// text. The image panes draw that same picture and stay out of the tree.
// Installs the accessibility factory for these widgets (once, however often
// it is called).
void InstallPageAccessibility();

} // namespace pavo

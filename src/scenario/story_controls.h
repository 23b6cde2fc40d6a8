#pragma once

#include "core/window_controls.h"
#include "picture/image_pane.h"

namespace pavo {

// The window's controls that a story works on, handed down from the window
// to the story reader, the page presenter and the music channel.
struct StoryControls {
    ImagePane& pane1; // Image1: shown for even image-change counters
    ImagePane& pane2; // Image2: shown for odd ones
    TextLine& text1;
    TextLine& text2;
    TextLine& text3;
    MenuItem& start_item;
    MenuItem& save_bookmark_item;
    MenuItem& bookmark_menu; // the menu that holds the save item
    Timer& page_clock;
    Timer& loop_timer;
    MessageBoxes& boxes;
    ProcessEnd& process;
};

} // namespace pavo

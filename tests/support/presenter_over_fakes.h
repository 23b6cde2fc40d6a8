/*
 * Builds a page presenter whose decoders and cues share the window's log, so one log covers them
 * all.
 */
#pragma once

#include "scenario/page_presenter.h"
#include "support/fake_window.h"

#include <string>

namespace pavo::testing {

// A page presenter over a scenario and the window fakes.
struct PresenterOverFakes {
    explicit PresenterOverFakes(std::string scenario_text = {})
        : lines(std::move(scenario_text))
    {
    }

    // Members initialise in declaration order, so each stays below those its initialiser uses,
    // with the presenter last.
    ScenarioLines lines;
    ScenarioPages pages { lines };
    FakeWindow window;
    FakePictures pictures;
    FakeDecoderFactory decoders { window.log, pictures };
    FakeCues cues { window.log };
    PageCounters counters;
    PagePresenter presenter { pages, window.Controls(), window.stop, counters, decoders, cues };
};

} // namespace pavo::testing

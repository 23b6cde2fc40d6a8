#pragma once

#include <cstdint>
#include <vector>

namespace pavo {

// The pages put on screen in this run, in the order they were read, oldest
// first. A page shown again at once (the page clock at the end, F5) is one
// entry.
class PageHistory {
public:
    void Saw(std::int32_t page)
    {
        if (pages_.empty() || pages_.back() != page) {
            pages_.push_back(page);
        }
    }
    const std::vector<std::int32_t>& pages() const { return pages_; }

private:
    std::vector<std::int32_t> pages_;
};

} // namespace pavo

// Collects the boxes shown while it lives, instead of printing them.
#pragma once

#include <string>
#include <vector>

#include "core/report.h"

namespace ravo::test {

class BoxCapture {
public:
    BoxCapture() { install(); }
    // Collects the boxes of the current context (a fixture that starts a
    // case in a new context installs it again).
    void install() {
        set_box_presenter([this](const Box& b) { boxes.push_back(b); });
    }
    ~BoxCapture() { reset_box_presenter(); }
    BoxCapture(const BoxCapture&) = delete;
    BoxCapture& operator=(const BoxCapture&) = delete;

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const Box& b : boxes) t.push_back(b.text);
        return t;
    }
    bool empty() const { return boxes.empty(); }
    void clear() { boxes.clear(); }

    std::vector<Box> boxes;
};

}  // namespace ravo::test

// One piece of library work (reading a model, writing one) in a context of
// its own, started as a conversion starts: the product files looked up in
// the current folder, then beside the library; the clock from RAVO_TIME when
// it is set, its waits taking no time; no display, no key, no signal
// handler; every box collected, none shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/context.h"

namespace ravo {

// What a model is once read: the records and rows of its file image, its
// names, the unit tables its opening selected, and the warnings of reading.
struct ModelState {
    std::vector<uint8_t> global, screen, graphic;
    std::vector<uint8_t> blocks;  // the data blocks, one after the other
    std::string model_name;       // 20 characters, blank-padded
    uint16_t units[2] = {};
    long long clock = 0;  // how far the virtual clock had moved when it was read
    std::vector<Box> warnings;
};

class Session {
public:
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The boxes of starting: a message file, configuration or component
    // library that could not be read.
    const std::vector<Box>& start_boxes() const { return start_.boxes(); }
    bool started() const { return !start_.failed(); }

    // The model of this session as a value, and a value made the model of
    // this session.
    ModelState capture() const;
    void install(const ModelState& state);

private:
    Context context_;
    ContextScope scope_;
    ProblemLog start_;
};

// The folder of the product files beside the library: its own folder (the
// build folder, the program's installed folder), or the ravo folder of the
// installation it belongs to, seen from the library folder or from
// lib/python3.x/dist-packages; ending in "/".
std::string library_data_folder();

}  // namespace ravo

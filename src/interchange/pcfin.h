// Import of a piping component file (PCF) into a new model. The file is read
// whole and turned into the records of a neutral file, which the neutral
// file import then builds line by line: the component ends that meet become
// one point, the points are named 10, 20, ... in the order of a walk along
// each run before its branches, and the components become segments, bend
// points, supports and in-line elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/pcf.h"

namespace ravo {

// Replaces the model in memory by the one in `name` + ".pcf" (name without
// extension). A file that cannot be opened or is refused is reported and
// the model in memory stays. True when the model was replaced.
bool pcf_import(std::string_view name);
// The same import from the file at `path`, the new model named `name`.
bool pcf_import_file(const std::string& path, std::string_view name);

// The neutral file of a read PCF, or the fault that refuses it, with what
// the import tells the user besides.
struct PcfNeutral {
    std::string text;
    std::optional<PcfFault> fault;
    std::vector<int> corner_elbows;       // lines of elbows whose bend does not meet their ends
    std::vector<std::string> unknown_sizes;  // nominal sizes the component library lacks
};
PcfNeutral pcf_to_neutral(const PcfFile& file);

// Messages of the faults found while the points are joined.
constexpr uint16_t kMsgPcfCrowded = 15607;
constexpr uint16_t kMsgPcfOffPipe = 15608;
constexpr uint16_t kMsgPcfNoDn = 15609;
constexpr uint16_t kMsgPcfZeroLength = 15615;
constexpr uint16_t kMsgPcfTooLarge = 15616;

}  // namespace ravo

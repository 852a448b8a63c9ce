// The model in memory: the exact image of the model database file. The
// global control record, the screen control record, the graphic settings and
// the data blocks of 16 rows of 80 bytes are kept as bytes; row numbers
// (1-based, 0 = none) are the only references between rows.
#pragma once

#include <cstdint>
#include <vector>

namespace ravo {

constexpr int kGlobalRecordSize = 1024;
constexpr int kScreenRecordSize = 2096;
constexpr int kGraphicSettingsSize = 512;
constexpr int kGraphicRecordSize = 476;  // the stored part of the graphic settings
constexpr int kGraphicRecordOffset = 36;  // of the graphic record in the settings
constexpr int kRowSize = 80;
constexpr int kRowsPerBlock = 16;
constexpr int kBlockSize = kRowSize * kRowsPerBlock;
constexpr int kMaxBlocks = 160;
constexpr int kLineLimit = 999;

struct Model {
    uint8_t global[kGlobalRecordSize] = {};
    uint8_t screen[kScreenRecordSize] = {};
    uint8_t graphic[kGraphicSettingsSize] = {};  // adapter fields, then the graphic record
    std::vector<uint8_t> blocks;  // block count x kBlockSize bytes
};

// The one model of the program.
Model& model();

}  // namespace ravo

// A fresh program state for each neutral-file test: a fixed clock that only
// moves when the program waits, the message file, the component library, an
// empty model and a private current directory for the files written.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "box_capture.h"
#include "values/bytes.h"
#include "shell/program_state.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "interchange/interchange.h"
#include "engine/lines.h"
#include "platform/dos.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "core/program.h"
#include "core/message.h"
#include "core/encode.h"
#include "work_folder.h"

namespace ravo::test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Lines joined with the line end of the neutral file.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class TnfTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("RAVO_TIME", "1999-12-31 10:00:00.00", 1);
        dos_clock_init();
        dos_set_virtual_clock(true);
        reset_program_state();
        set_listing_repaint({});
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        lib_reset();
        lib_open();
        db_new("SMALL");
        boxes.clear();
    }
    void TearDown() override {
        lib_reset();
        msg_reset();
        unsetenv("RAVO_TIME");
        dos_set_virtual_clock(false);
        dos_clock_init();
    }

    // Boxes of one kind, by text.
    std::vector<std::string> texts(BoxKind kind) const {
        std::vector<std::string> t;
        for (const Box& b : boxes.boxes)
            if (b.kind == kind) t.push_back(b.text);
        return t;
    }
    static std::string msg(uint16_t number) { return msg_text(number); }

    static LineRow row(int line) { return LineRow(line_bytes(line)); }
    static std::string trimmed(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    BoxCapture boxes;
    WorkFolder work_{"ravo-tnf"};

};

}  // namespace ravo::test

// A fresh program state for each neutral-file test: a fixed clock that only
// moves when the program waits, the message file, the component library, an
// empty model and a private current directory for the files written.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "values/bytes.h"
#include "fresh_context.h"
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
#include "interchange_fixture.h"
#include "work_folder.h"

namespace ravo::test {

// Lines joined with the line end of the neutral file.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class TnfTest : public InterchangeTest {
protected:
    void SetUp() override {
        fix_clock();
        set_listing_repaint({});
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        lib_open();
        db_new("SMALL");
        boxes.clear();
    }
    void TearDown() override {
        release_clock();
    }

    WorkFolder work_{"ravo-tnf"};
};

}  // namespace ravo::test

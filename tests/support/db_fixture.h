// A clean model, clock, switches and message file for each test, run inside
// a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "box_capture.h"
#include "db/dbio.h"
#include "fresh_context.h"
#include "db/dbm.h"
#include "db/model.h"
#include "platform/dos.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/encode.h"
#include "scratch.h"
#include "work_folder.h"

namespace ravo::test {

class DbTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        boxes.install();
        set_clock("1999-12-31 10:00:00.00");
        set_listing_repaint({});
        msg_open(RAVO_DATA_DIR "/ravo.msg");
    }
    void TearDown() override {
        unsetenv("RAVO_TIME");
        dos_clock_init();
        msg_reset();
    }

    // The next case of a test in a new context, set up as the first.
    void start_again() {
        TearDown();
        fresh_context_.renew();
        SetUp();
    }

    static void set_clock(const char* when) {
        setenv("RAVO_TIME", when, 1);
        dos_clock_init();
    }

    // A new row of the given kind, linked on its kind list.
    static int listed_row(int kind) {
        const int n = db_next();
        db_ptr(n)[0] = static_cast<uint8_t>(kind);
        link_row(n);
        return n;
    }

    // Appends a line whose row has this kind, letter and point name.
    static int add_line(int kind, char letter, const char* name) {
        const int n = db_next();
        LineRow row(db_ptr(n));
        row.set_kind(kind);
        row.set_letter(letter);
        row.set_point_name(name);
        const int line = line_count() + 1;
        row.set_line_number(line);
        put_i16(model().screen, scr::kLineCount, line);
        put_i16(model().screen, scr::line_entry(line), n);
        return line;
    }
    static int add_empty_line() {
        const int line = line_count() + 1;
        put_i16(model().screen, scr::kLineCount, line);
        put_i16(model().screen, scr::line_entry(line), 0);
        return line;
    }

    BoxCapture boxes;

private:
    WorkFolder work_{"ravo_db"};
};

}  // namespace ravo::test

// A fresh text screen, model, switches and message file for each test, run
// in a scratch folder of its own; helpers that build small models.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_capture.h"
#include "values/bytes.h"
#include "fresh_context.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "core/settings.h"
#include "core/program.h"
#include "tools/file.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "tui/paint.h"
#include "core/encode.h"
#include "fixed_clock.h"
#include "work_folder.h"

namespace ravo::test {

// Raised where the program would end: at the end of the scripted keys and
// on the emergency exit.
struct ProgramEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ListingTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        fix_clock();
        set_listing_repaint({});
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        vid_init(0);  // installs the window presenter: collect the boxes instead
        set_box_presenter([this](const Box& b) { boxes.boxes.push_back(b); });
        display_set_input_end_handler([] { throw ProgramEnded("input ended"); });
        dos_set_break_handler([] { throw ProgramEnded("emergency exit"); });
    }
    void TearDown() override {
        reset_box_presenter();
        display_set_input_end_handler({});
        dos_set_break_handler({});
        dos_clear_break();
        release_clock();
    }

    // Keys read once the pushed ones are used up.
    static void replay_keys(const std::vector<int>& keys) {
        FILE* script = std::tmpfile();
        for (int k : keys) std::fprintf(script, "%d\n", k);
        std::rewind(script);
        key_set_replay_file(script);
    }
    static void push_keys(const std::vector<int>& keys) {
        for (int k : keys) ASSERT_EQ(key_push(k), 0);
    }
    static void push_text(const std::string& text) {
        for (char c : text) ASSERT_EQ(key_push(static_cast<unsigned char>(c)), 0);
    }

    // ---- model building ----------------------------------------------------

    static int new_row(int kind) {
        const int n = db_next();
        db_ptr(n)[0] = static_cast<uint8_t>(kind);
        return n;
    }
    static int listed_row(int kind) {
        const int n = new_row(kind);
        link_row(n);
        return n;
    }
    static int append_line(int row) {
        const int line = line_count() + 1;
        put_i16(model().screen, scr::kLineCount, line);
        put_i16(model().screen, scr::line_entry(line), row);
        return line;
    }
    static int add_point(int kind, char letter, const char* name) {
        const int n = new_row(kind);
        LineRow row(db_ptr(n));
        row.set_letter(letter);
        row.set_point_name(name);
        row.set_line_number(line_count() + 1);
        return append_line(n);
    }
    static LineRow line_view(int line) { return LineRow(db_ptr(line_row(line))); }

    // A model of `lines` point lines written to name.dbs; the model in
    // memory is then emptied again.
    static void write_model(const std::string& name, int lines, int units = 1) {
        model_reset();
        db_new(name);
        for (int i = 0; i < lines; ++i) add_point(kPointLine, i == 0 ? 'F' : ' ', "P");
        put_u16(model().global, gcr::kUnits, static_cast<unsigned>(units));
        put_u16(model().global, gcr::kUnits2, static_cast<unsigned>(units));
        db_save(name, false);
        model_reset();
    }

    static std::vector<uint8_t> file_bytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void touch(const std::string& name) { std::ofstream(name) << "x"; }

    // ---- the text page -------------------------------------------------------

    static uint8_t ch_at(int row, int column) { return video_page()[(row * 80 + column) * 2]; }
    static uint8_t attr_at(int row, int column) { return video_page()[(row * 80 + column) * 2 + 1]; }
    // The characters of a stretch of a row, the thin vertical line (0xB3)
    // shown as "|".
    static std::string text_at(int row, int column, int count) {
        std::string s;
        for (int c = column; c < column + count; ++c) {
            const uint8_t ch = ch_at(row, c);
            s += ch == 0xB3 ? '|' : static_cast<char>(ch);
        }
        return s;
    }
    static std::string row_text(int row) {
        std::string s = text_at(row, 0, 80);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    BoxCapture boxes;

private:
    WorkFolder work_{"ravo_listing"};
};

}  // namespace ravo::test

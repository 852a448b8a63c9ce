// The Utility menu: the report viewer's screen rows, printing to a file or
// command standing in for the printer, and the command interpreter.

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/shell_exec.h"
#include "tools/utility.h"
#include "keyboard_fixture.h"

namespace ravo::test {
namespace {

std::string repeat_digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

class UtilityTest : public ToolsTest {
protected:
    static MenuEntry* item(char letter) { return pulldown('U', letter); }
};

// ---- Edit: the report viewer ------------------------------------------------------------

TEST_F(UtilityTest, ViewerSkipsPageBreaksSplitsLongLinesAndBlanksNuls) {
    const std::string wide = repeat_digits(100);
    const std::string huge = repeat_digits(300);
    write_text("plant.rpt", "first line\r\n\fPAGE 2 HEADER\n" + wide + "\nab" + std::string(1, '\0') +
                                "cd\n" + huge + "\n\n" + repeat_digits(253) + "\nlast");
    // Enter picks the one report file; the viewer then gets Right and Escape.
    typed({key::Enter, key::Right, key::Escape});
    EXPECT_EQ(utility_menu(item('E')), 0);
    ASSERT_EQ(kb.snaps.size(), 3u);  // the picker, then the viewer twice

    const Snapshot& top = kb.snaps[1];
    const std::string expected[] = {
        msg_text(16507),
        "first line",
        wide.substr(0, 80),
        "ab cd",
        huge.substr(0, 80),  // 253 characters, then the remaining 47
        huge.substr(253, 47),
        "",
        repeat_digits(80),  // exactly 253 characters: no empty piece after it
        "last",
        msg_text(16510),
    };
    for (int r = 0; r < 22; ++r) {
        const std::string want = r < 10 ? expected[r] : "";
        EXPECT_EQ(top.row(1 + r), want.substr(0, want.find_last_not_of(' ') + 1)) << "row " << 1 + r;
    }
    EXPECT_EQ(top.row(23), "");
    EXPECT_EQ(top.text(24, 0, 8), "Ln 1    ");
    EXPECT_EQ(top.attr(24, 0), 0x07);

    // Right shifts the file's lines by 8 columns; heading and end marker stay.
    const Snapshot& shifted = kb.snaps[2];
    EXPECT_EQ(shifted.row(1), top.row(1));
    EXPECT_EQ(shifted.row(2), "ne");
    EXPECT_EQ(shifted.row(3), wide.substr(8, 80));
    EXPECT_EQ(shifted.row(5), huge.substr(8, 80));
    EXPECT_EQ(shifted.row(10), top.row(10));
    EXPECT_EQ(kb.beeps, 0);
    EXPECT_TRUE(boxes->empty());
    // The screen is back as it was before the viewer (the picker's rows 0 to 2).
    for (int r = 3; r <= 22; ++r) EXPECT_EQ(video_page()[r * 160], ' ') << r;
}

// A report written as UTF-8 shows its characters, tabs line up at every
// eighth column, and the picker's title is gone from row 0.
TEST_F(UtilityTest, ViewerShowsUtf8AsTheCodePageAndExpandsTabs) {
    write_text("plant.rpt", "Pi\xC3\xA8\x63\x65\tTemp\t\xC2\xB0\x43\nCost\t\xE2\x82\xAC\tDOS \x82\n");
    typed({key::Enter, key::Escape});
    utility_menu(item('E'));
    ASSERT_EQ(kb.snaps.size(), 2u);
    const Snapshot& view = kb.snaps[1];
    EXPECT_EQ(view.row(0), "");
    EXPECT_EQ(view.row(2), "Pi\x8A" "ce   Temp    \xF8" "C");
    EXPECT_EQ(view.row(3), "Cost    ?       DOS \x82");
}

TEST_F(UtilityTest, ViewerKeysThatChangeNothingBeep) {
    write_text("short.out", "one\ntwo\n");
    // Right: the lines are narrower than the screen; Up and PgUp at the top;
    // End and PgDn when everything fits on one page.
    typed({key::Enter, key::Right, key::Up, key::PgUp, key::End, key::PgDn, key::Left, key::Escape});
    utility_menu(item('E'));
    EXPECT_EQ(kb.beeps, 6);
    EXPECT_EQ(kb.snaps.back().row(4), msg_text(16510));
}

TEST_F(UtilityTest, ViewerShowsTheFirst2556LinesOfALongerFile) {
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += "line " + std::to_string(i) + "\n";
    write_text("long.log", text);
    typed({key::Enter, key::End, key::PgUp, key::Down, key::Escape});
    utility_menu(item('E'));
    ASSERT_EQ(boxes->texts().size(), 1u);
    EXPECT_EQ(boxes->texts()[0], std::string(msg_text(16508)) + " 2556");

    // End: the last page ends with the end marker on row 22.
    const Snapshot& end = kb.snaps[2];
    EXPECT_EQ(end.row(22), msg_text(16510));
    EXPECT_EQ(end.row(21), "line 2556");
    EXPECT_EQ(end.text(24, 3, 4), "2537");
    // PgUp goes back 20 lines, Down one.
    EXPECT_EQ(kb.snaps[3].row(1), "line 2516");
    EXPECT_EQ(kb.snaps[4].row(1), "line 2517");
}

TEST_F(UtilityTest, ViewerReportsAFileThatCannotBeOpened) {
    // No report file here: the picker goes straight to typing a name. A pipe
    // or a device is no report either (either would never end).
    write_text("notes.txt", "");
    ASSERT_EQ(::mkfifo("pipe.rpt", 0600), 0);
    for (const char* typed_name : {"missing.rpt", "pipe.rpt", "/dev/zero"}) {
        boxes->clear();
        typed_text(typed_name);
        typed({key::Enter});
        utility_menu(item('E'));
        EXPECT_EQ(boxes->texts(), std::vector<std::string>{std::string(msg_text(16502)) + " : " + typed_name});
    }
}

TEST_F(UtilityTest, EscapeInThePickerEndsEditAndPrint) {
    write_text("a.rpt", "x\n");
    setenv("RAVO_LPT1", "printed.txt", 1);
    for (char letter : {'E', 'P'}) {
        typed({key::Escape});
        utility_menu(item(letter));
    }
    EXPECT_TRUE(boxes->empty());
    EXPECT_FALSE(std::filesystem::exists("printed.txt"));
}

// ---- Print ------------------------------------------------------------------------

TEST_F(UtilityTest, PrintCopiesTheFileLineByLineToAFilePrinter) {
    const std::string huge = repeat_digits(300);
    write_text("plant.sum", "first\n\fsecond\r\n" + huge + "\nlast");
    setenv("RAVO_LPT2", "lpt2.txt", 1);
    settings().printer = 2;
    typed({key::Enter});
    utility_menu(item('P'));
    EXPECT_TRUE(boxes->empty());
    EXPECT_EQ(read_text("lpt2.txt"),
              "first\n\fsecond\n" + huge.substr(0, 254) + "\n" + huge.substr(254) + "\nlast\n");
}

TEST_F(UtilityTest, EscapeTypedWhilePrintingStopsAfterTheCurrentLine) {
    write_text("plant.rpt", "1\n2\n3\n4\n");
    setenv("RAVO_LPT1", "out.txt", 1);
    kb.ready_after = 2;  // the check before line 3 finds the Escape
    typed({key::Enter, key::Escape});
    utility_menu(item('P'));
    EXPECT_EQ(read_text("out.txt"), "1\n2\n");
}

TEST_F(UtilityTest, OtherKeysTypedWhilePrintingAreKeptForLater) {
    write_text("plant.rpt", "1\n2\n");
    setenv("RAVO_LPT1", "out.txt", 1);
    kb.ready_after = 0;
    typed({key::Enter, 'x'});
    utility_menu(item('P'));
    EXPECT_EQ(read_text("out.txt"), "1\n2\n");
    EXPECT_EQ(getkey(), 'x');
}

TEST_F(UtilityTest, PrinterFailuresAreReported) {
    struct Case {
        const char* lpt1;
        uint16_t message;
        std::string rest;
    };
    const Case cases[] = {
        // The port's file is named, with the system's reason.
        {"no-such-folder/out.txt", 1203, " no-such-folder/out.txt: no such file"},
        {"/dev/full", 1202, " /dev/full: no space left on device"},
        // The command starts but fails: how it ended is reported.
        {"|false", 1205, " 1"},
        {"|no-such-command-here", 1205, " 127"},
        {"|kill -TERM $$", 1205, " 143"},
    };
    write_text("plant.rpt", "1\n2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpt1);
        boxes->clear();
        setenv("RAVO_LPT1", c.lpt1, 1);
        typed({key::Enter});
        utility_menu(item('P'));
        EXPECT_EQ(boxes->texts(), std::vector<std::string>{msg_text(c.message) + c.rest});
    }
    // Without the setting the port is the command lp, named with the setting
    // that would replace it.
    const std::string path = std::getenv("PATH");
    unsetenv("RAVO_LPT1");
    setenv("PATH", "/no-such-folder", 1);
    boxes->clear();
    typed({key::Enter});
    utility_menu(item('P'));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{std::string(msg_text(1203)) + " lp (RAVO_LPT1 not set): not found"});
}

TEST_F(UtilityTest, PrintReportsAFileThatCannotBeOpened) {
    write_text("notes.txt", "");
    typed_text("gone.rpt");
    typed({key::Enter});
    utility_menu(item('P'));
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{std::string(msg_text(1204)) + " gone.rpt"});
}

TEST_F(UtilityTest, BusyPrinterAsksUntilTheUserGivesUp) {
    // A command that never reads: once its input is full the printer is
    // busy. Y waits and asks again, N stops. The shell leaves at once, so
    // closing the port does not wait; what holds the input is ended here.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += repeat_digits(99) + "\n";
    write_text("big.rpt", text);
    setenv("RAVO_LPT1", "|exec 3<&0; sleep 60 & echo $! > holder.pid", 1);
    typed({key::Enter, 'y', 'N'});
    utility_menu(item('P'));
    ::kill(std::stoi(read_text("holder.pid")), SIGTERM);
    EXPECT_TRUE(boxes->empty());
    ASSERT_EQ(kb.snaps.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(kb.snaps[i].text(6, 0, 34), std::string(msg_text(1201)) + " Y ");
        EXPECT_EQ(kb.snaps[i].row(4), msg_text(1200));
    }
}

TEST_F(UtilityTest, PrintPipesIntoACommand) {
    write_text("plant.rpt", "alpha\nbeta\n");
    setenv("RAVO_LPT1", "|cat > piped.txt", 1);
    typed({key::Enter});
    utility_menu(item('P'));
    EXPECT_TRUE(boxes->empty());
    EXPECT_EQ(read_text("piped.txt"), "alpha\nbeta\n");
}

// ---- System -----------------------------------------------------------------------

TEST_F(UtilityTest, SystemRunsTheInterpreterAndRestoresTheScreen) {
    write_text("shell.sh", "#!/bin/sh\necho ran > ran.txt\n");
    std::filesystem::permissions("shell.sh", std::filesystem::perms::owner_all);
    setenv("COMSPEC", (std::filesystem::current_path() / "shell.sh").c_str(), 1);
    scr_puts(10, 0, "before");
    EXPECT_EQ(utility_menu(item('S')), 0);
    EXPECT_EQ(read_text("ran.txt"), "ran\n");
    EXPECT_TRUE(boxes->empty());
    EXPECT_EQ(video_page()[10 * 160], 'b');
}

TEST_F(UtilityTest, SystemReportsAnInterpreterThatCannotStart) {
    // A path inside the test's own empty folder, so nothing outside can make it exist.
    setenv("COMSPEC", (std::filesystem::current_path() / "no-such-folder/shell").c_str(), 1);
    utility_menu(item('S'));
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{std::string(msg_text(16501)) + ", error=2"});
}

TEST_F(UtilityTest, InterpreterFallsBackToShellThenBinSh) {
    unsetenv("COMSPEC");
    const char* old_shell = std::getenv("SHELL");
    const std::string saved = old_shell ? old_shell : "";
    setenv("SHELL", "/bin/dash", 1);
    EXPECT_EQ(comspec(), "/bin/dash");
    unsetenv("SHELL");
    EXPECT_EQ(comspec(), "/bin/sh");
    setenv("COMSPEC", "/x/cmd", 1);
    EXPECT_EQ(comspec(), "/x/cmd");
    if (old_shell) setenv("SHELL", saved.c_str(), 1);
}

TEST_F(UtilityTest, UnknownPulldownLetterIsAnInternalError) {
    MenuEntry menu[2];
    menu[0].width = 1;
    menu[0].position = 1;
    menu[1].hot = 'Z';
    EXPECT_EQ(utility_menu(menu), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].module, "utility");
    EXPECT_EQ(boxes->boxes[0].number, 112);
}

}  // namespace
}  // namespace ravo::test

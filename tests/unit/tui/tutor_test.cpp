// Tutorial command lines in a key replay file: the panel, its text, the
// wait for the user, the delay and the end, replayed through the key reader.

#include <cstdio>
#include <string>
#include <vector>

#include "keyboard_fixture.h"

namespace ravo::test {
namespace {

class TutorTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        tutor_install();
        // Something under the panel, to see it saved and restored.
        for (int r = 0; r < 25; ++r) scr_puts(r, 0, ("row " + std::to_string(r)).c_str());
        page_before_.assign(video_page(), video_page() + kPageBytes);
    }
    static void replay(const std::vector<std::string>& lines) {
        FILE* script = std::tmpfile();
        for (const std::string& line : lines) std::fprintf(script, "%s\n", line.c_str());
        std::rewind(script);
        key_set_replay_file(script);
    }
    bool page_unchanged() const {
        return std::equal(page_before_.begin(), page_before_.end(), video_page());
    }

    std::vector<uint8_t> page_before_;
};

TEST_F(TutorTest, PanelTextAndWaitThenEndQueuesEnter) {
    settings().l_beg = 6;
    settings().l_end = 20;
    settings().l_tot = 15;
    settings().l_adv = 10;
    replay({"wopen 3", "atsay 1 Hello there", "atsay 3 third row", "wait", "end", "65"});
    typed({key::Enter});  // the person at the keyboard answers the wait

    EXPECT_EQ(getkey(), key::Enter);  // queued by end
    EXPECT_EQ(getkey(), 'A');         // the replay goes on afterwards

    ASSERT_EQ(kb.snaps.size(), 1u);  // the wait
    const Snapshot& s = kb.snaps[0];
    EXPECT_EQ(s.row(19), "row 19");
    EXPECT_EQ(s.ch(20, 0), 218);
    EXPECT_EQ(s.ch(20, 40), 196);
    EXPECT_EQ(s.ch(20, 79), 191);
    EXPECT_EQ(s.ch(21, 0), 179);
    EXPECT_EQ(s.text(21, 1, 13), " Hello there ");
    EXPECT_EQ(s.text(23, 1, 11), " third row ");
    EXPECT_EQ(s.ch(22, 79), 179);
    EXPECT_EQ(s.ch(24, 0), 192);
    EXPECT_EQ(s.ch(24, 79), 217);
    const std::string wait_text = msg_text(1251);
    EXPECT_EQ(s.text(24, 35, static_cast<int>(wait_text.size())), wait_text);
    for (int r = 20; r <= 24; ++r) EXPECT_EQ(s.attr(r, 10), 0x17) << r;
    EXPECT_EQ(video_cursor_row(), 24);
    EXPECT_EQ(video_cursor_column(), 77);

    // end: the listing rows are back to their defaults.
    EXPECT_EQ(settings().l_beg, 4);
    EXPECT_EQ(settings().l_end, 22);
    EXPECT_EQ(settings().l_tot, 19);
    EXPECT_EQ(settings().l_adv, 18);
}

TEST_F(TutorTest, WaitIgnoresOtherKeysAndSpaceGoesOn) {
    replay({"wopen 1", "wait", "close", "66"});
    typed({'x', key::F2, key::Space});
    EXPECT_EQ(getkey(), 'B');
    EXPECT_EQ(kb.beeps, 2);
    EXPECT_TRUE(page_unchanged());  // close put the rows back
}

TEST_F(TutorTest, EscapeInAWaitStopsTheTutorialAndQuits) {
    replay({"wopen 2", "atsay 1 text", "wait", "65"});
    typed({key::Escape});
    std::vector<int> keys;
    for (int i = 0; i < 7; ++i) keys.push_back(getkey());
    EXPECT_EQ(keys, (std::vector<int>{27, 27, 27, 27, 27, 27, 'Q'}));
    EXPECT_FALSE(key_replaying());
    EXPECT_TRUE(page_unchanged());  // the panel is gone
}

TEST_F(TutorTest, DelayWaitsThatManySeconds) {
    replay({"delay 2.5", "65"});
    const DosTime start = dos_gettime();
    EXPECT_EQ(getkey(), 'A');
    const DosTime end = dos_gettime();
    auto hundredths = [](const DosTime& t) {
        return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    };
    const int elapsed = hundredths(end) - hundredths(start);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 300);
}

TEST_F(TutorTest, AReplayEndingWithAnOpenPanelLeavesItShown) {
    replay({"wopen 1", "atsay 1 still here"});
    typed({'z'});
    EXPECT_EQ(getkey(), 'z');  // the keyboard after the replay
    EXPECT_EQ(text_at(23, 1, 11), " still here");
}

TEST_F(TutorTest, BadNumbersAndUnknownWordsAreIgnored) {
    const char* lines[] = {
        "wopen",       "wopen x",      "wopen -1",      "wopen 24",   "wopen 99999",
        "wopenx 3",    "atsay",        "atsay x text",  "atsay",      "delay abc",
        "delay -5",    "delay inf",    "delay nan",     "closer",     "ending",
        "hello world", "WOPEN 3",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        tutor_command(line);
        EXPECT_TRUE(page_unchanged());
        key_push(0);
        EXPECT_EQ(getkey(), 0);  // nothing was queued before it
    }
}

TEST_F(TutorTest, TextBelowTheScreenOrPastTheRightEdgeIsCut) {
    tutor_command("wopen 2");  // frame rows 21 to 24
    const std::vector<uint8_t> with_panel(video_page(), video_page() + kPageBytes);
    tutor_command("atsay 9 nine rows down is off the screen");
    EXPECT_TRUE(std::equal(with_panel.begin(), with_panel.end(), video_page()));
    tutor_command("atsay 1" + std::string(100, 'w'));
    EXPECT_EQ(text_at(22, 1, 79), std::string(79, 'w'));
    EXPECT_EQ(text_at(23, 0, 2), std::string(1, static_cast<char>(179)) + " ");
}

TEST_F(TutorTest, OpeningAPanelOverAnOpenOneKeepsTheScreenUnderBoth) {
    tutor_command("wopen 5");
    tutor_command("wopen 2");
    tutor_command("close");
    EXPECT_TRUE(page_unchanged());
    tutor_command("close");  // nothing open: nothing happens
    EXPECT_TRUE(page_unchanged());
}

TEST_F(TutorTest, AtsayWithoutAPanelWritesFromTheTopOfTheLastOne) {
    tutor_command("atsay 2 top");
    EXPECT_EQ(text_at(2, 1, 4), " top");
    tutor_command("wopen 4");
    tutor_command("close");
    tutor_command("atsay 1 again");
    EXPECT_EQ(text_at(19 + 1, 1, 6), " again");
}

}  // namespace
}  // namespace ravo::test

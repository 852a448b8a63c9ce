// The Config menu: the adapter, size and colour choices as the bytes of the
// model's graphic settings block and the screen attributes they change.

#include <array>
#include <cstring>
#include <set>

#include "values/bytes.h"
#include "keyboard_fixture.h"

namespace ravo::test {
namespace {

size_t item_at(int item) { return gset::kRecord + grec::kItems + grec::kItemSize * item; }
uint8_t colour_of(int item) { return model().graphic[item_at(item)]; }
std::string size_of(int item) { return get_text(model().graphic, item_at(item) + 2, 4); }

std::array<unsigned, 6> change_counts() {
    std::array<unsigned, 6> counts{get_u16(model().global, gcr::kChanges)};
    for (int i = 0; i < 5; ++i) counts[i + 1] = get_u16(model().global, gcr::kMoreChanges[i]);
    return counts;
}

class ConfigTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        std::memcpy(before_, model().graphic, kGraphicSettingsSize);
        // Different starting counts show that each one is raised by one.
        put_u16(model().global, gcr::kChanges, 7);
        for (int i = 0; i < 5; ++i) put_u16(model().global, gcr::kMoreChanges[i], 100u * i);
        counts_before_ = change_counts();
    }
    bool block_unchanged() const {
        return std::memcmp(before_, model().graphic, kGraphicSettingsSize) == 0;
    }
    bool counted_once() const {
        auto now = change_counts();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != counts_before_[i] + 1) return false;
        return true;
    }
    // Bytes outside the given items' fields that differ from the start.
    std::vector<size_t> changed_bytes() const {
        std::vector<size_t> at;
        for (size_t i = 0; i < kGraphicSettingsSize; ++i)
            if (before_[i] != model().graphic[i]) at.push_back(i);
        return at;
    }

    uint8_t before_[kGraphicSettingsSize];
    std::array<unsigned, 6> counts_before_{};
};

// ---- Adapter ---------------------------------------------------------------------

struct AdapterCase {
    int key;
    int largest_x, largest_y, colours;
};

TEST_F(ConfigTest, AdapterLettersWriteTheScreenOfTheirDeviceIntoModelAndTemplate) {
    const AdapterCase cases[] = {
        {'M', 639, 479, 2},  {'1', 639, 479, 2},  {'h', 719, 347, 2},
        {'4', 319, 199, 4},  {'I', 639, 349, 16}, {'D', 639, 399, 16},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        reset_graphic_template();
        std::memcpy(model().graphic, before_, kGraphicSettingsSize);
        push({c.key});
        EXPECT_EQ(config_menu(pulldown('C', 'A')), 0);
        for (const uint8_t* block : {static_cast<const uint8_t*>(model().graphic),
                                     static_cast<const uint8_t*>(graphic_template())}) {
            EXPECT_EQ(get_text(block, gset::kAdapterMarker, gset::kMarkerWidth), "Yes");
            EXPECT_EQ(get_i16(block, gset::kAdapterWord), 0);
            EXPECT_EQ(get_i16(block, gset::kLargestX), c.largest_x);
            EXPECT_EQ(get_i16(block, gset::kLargestY), c.largest_y);
            EXPECT_EQ(get_i16(block, gset::kColourCount), c.colours);
            // The graphic record itself is left alone.
            EXPECT_EQ(std::memcmp(block + gset::kRecord, before_ + gset::kRecord, kGraphicRecordSize), 0);
        }
    }
}

TEST_F(ConfigTest, AdapterEscapeAndUnknownLettersChangeNothing) {
    push({'Z', key::Escape});
    EXPECT_EQ(config_menu(pulldown('C', 'A')), 0);
    EXPECT_EQ(kb.beeps, 1);  // Z is no hot letter
    EXPECT_TRUE(block_unchanged());
    EXPECT_EQ(change_counts(), counts_before_);
    EXPECT_EQ(get_text(graphic_template(), gset::kAdapterMarker, gset::kMarkerWidth), std::string(12, ' '));
}

// ---- Size ------------------------------------------------------------------------

TEST_F(ConfigTest, SizeEscapeLeavesTheSizesAndCountsAlone) {
    push({'7', key::Enter, '8', key::Escape});
    EXPECT_EQ(config_menu(pulldown('C', 'S')), 0);
    EXPECT_TRUE(block_unchanged());
    EXPECT_EQ(change_counts(), counts_before_);
    EXPECT_TRUE(boxes->empty());
}

TEST_F(ConfigTest, SizeFormStoresTheFieldsAndCopiesTheLeadingSizes) {
    // Field 5 is item 17 ("5 "), field 7 item 21 ("12"), field 13 item 29.
    push({key::Enter, key::Enter, key::Enter, key::Enter, '5', key::Del, key::Enter, key::Enter,
          '1', '2', key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, '3'});
    typed({key::Enter});  // leaves the last field: the form is read
    EXPECT_EQ(config_menu(pulldown('C', 'S')), 0);

    EXPECT_EQ(size_of(17), "5 ");
    EXPECT_EQ(size_of(19), "5 ");
    EXPECT_EQ(size_of(20), "5 ");
    for (int item : {21, 12, 13, 14, 15, 16, 30, 31, 32}) EXPECT_EQ(size_of(item), "12") << item;
    EXPECT_EQ(size_of(29), "30");
    for (int item : {0, 1, 2, 18, 22, 24, 25, 26, 27, 28}) EXPECT_EQ(size_of(item), "10") << item;
    // Only size texts changed: every changed byte lies in an item's size field.
    for (size_t at : changed_bytes()) {
        const size_t in_item = (at - item_at(0)) % grec::kItemSize;
        EXPECT_TRUE(at >= item_at(0) && in_item >= 2) << at;
    }
    EXPECT_TRUE(counted_once());

    // The last snapshot is the wait on field 13, whose description is on
    // row 1; the window's inside starts at screen row 5, column 5.
    const Snapshot& last = kb.snaps.back();
    EXPECT_EQ(last.row(1), msg_text(10889));
    EXPECT_EQ(last.text(5 + 1, 5 + 2, 15), "Pipe line width");
    EXPECT_EQ(last.text(5 + 5, 5 + 40, 3), "5  ");
    EXPECT_EQ(last.text(5 + 13, 5 + 40, 2), "30");
}

TEST_F(ConfigTest, SizeFieldRefusesANonNumber) {
    push({'x', key::Enter, key::Escape});
    EXPECT_EQ(config_menu(pulldown('C', 'S')), 0);
    EXPECT_GE(kb.beeps, 1);
    EXPECT_TRUE(block_unchanged());
}

TEST_F(ConfigTest, SizeTextWithoutItsNulIsCutToThreeCharacters) {
    // A damaged model: item 25's size field holds four digits and no NUL.
    std::memcpy(model().graphic + item_at(25) + 2, "1234", 4);
    push({key::F10});
    EXPECT_EQ(config_menu(pulldown('C', 'S')), 0);
    EXPECT_EQ(size_of(25), "123");
    EXPECT_EQ(colour_of(26), before_[item_at(26)]);  // the next item is untouched
    EXPECT_EQ(size_of(26), "10");
}

// ---- Color -----------------------------------------------------------------------

struct ColourCase {
    int target;
    std::vector<int> colour_keys;
    uint8_t colour;
    std::set<int> items;
};

TEST_F(ConfigTest, ColourChoicesColourTheirDrawingItems) {
    std::set<int> symbols = {0, 1, 2, 30, 31, 32};
    for (int i = 12; i <= 21; ++i) symbols.insert(i);
    const ColourCase cases[] = {
        {'S', {key::End, key::Enter}, 0, symbols},  // the last item is black
        {'P', {4}, 4, {25}},                        // typed hot "letter" 4
        {'A', {key::Home, key::Enter}, 1, {22}},
        {'B', {key::Home, key::Right, key::Right, key::Enter}, 3, {23}},
        {'N', {key::End, key::Left, key::Enter}, 15, {24}},
        {'D', {5}, 5, {26}},
        {'F', {6}, 6, {27}},
        {'o', {7}, 7, {28}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.target));
        std::memcpy(model().graphic, before_, kGraphicSettingsSize);
        key_push(c.target);
        for (int k : c.colour_keys) key_push(k);
        EXPECT_EQ(config_menu(pulldown('C', 'C')), 0);
        for (int item = 0; item < grec::kItemCount; ++item) {
            const uint8_t expected = c.items.count(item) ? c.colour : before_[item_at(item)];
            EXPECT_EQ(colour_of(item), expected) << "item " << item;
        }
        EXPECT_EQ(changed_bytes().size(), [&] {
            size_t n = 0;
            for (int item : c.items) n += before_[item_at(item)] != c.colour;
            return n;
        }());
    }
}

TEST_F(ConfigTest, WorkColourSetsTheWorkAttributesAndAsksForARepaint) {
    push({'W', key::End, key::Left, key::Left, key::Enter});  // 14, yellow
    EXPECT_EQ(config_menu(pulldown('C', 'C')), 1);
    EXPECT_EQ(screen_layout().work, 14);
    EXPECT_EQ(screen_layout().work_highlight, attr_reverse(14));
    EXPECT_TRUE(block_unchanged());
    EXPECT_TRUE(counted_once());
}

TEST_F(ConfigTest, MenuColourSetsTheMenuAttributes) {
    push({'M', 14});  // yellow, chosen by its hot "letter" 14
    EXPECT_EQ(config_menu(pulldown('C', 'C')), 0);
    EXPECT_EQ(screen_layout().menu, 14);
    EXPECT_EQ(screen_layout().menu_highlight, attr_reverse(14));
    EXPECT_EQ(wsetattr(1, 0), 14);  // the form highlight
    EXPECT_TRUE(counted_once());
}

TEST_F(ConfigTest, EscapeOnEitherColourMenuChangesNothing) {
    for (std::vector<int> keys : {std::vector<int>{key::Escape}, std::vector<int>{'S', key::Escape}}) {
        for (int k : keys) key_push(k);
        const uint8_t work = screen_layout().work;
        EXPECT_EQ(config_menu(pulldown('C', 'C')), 0);
        EXPECT_TRUE(block_unchanged());
        EXPECT_EQ(change_counts(), counts_before_);
        EXPECT_EQ(screen_layout().work, work);
    }
}

TEST_F(ConfigTest, UnknownPulldownLetterIsAnInternalError) {
    MenuEntry menu[2];
    menu[0].width = 1;
    menu[0].position = 1;
    menu[1].hot = 'X';
    EXPECT_EQ(config_menu(menu), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].module, "config");
    EXPECT_EQ(boxes->boxes[0].number, 270);
}

}  // namespace
}  // namespace ravo::test

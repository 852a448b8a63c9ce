/*
 * Stands in for a screen: at each key wait the current page is written to files named from the
 * RAVO_SCREEN prefix, and keys come from the script handle instead of read_input. Each wait
 * rewrites the same text file, so it ends up holding the last screen waited on.
 */
#include "platform/headless.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/display_backend.h"
#include "platform/graphics_dump.h"
#include "platform/video.h"

namespace ravo {

std::string screen_text(const uint8_t* page) {
    std::string text;
    for (int row = 0; row < kScreenRows; ++row) {
        int end = kScreenCols;
        auto blank = [&](int col) {
            // A cell is two bytes with the character first, so the index steps over attributes; a
            // zero character trims like a space.
            uint8_t c = page[(row * kScreenCols + col) * 2];
            return c == ' ' || c == 0;
        };
        while (end > 0 && blank(end - 1)) --end;
        for (int col = 0; col < end; ++col) append_cp437(text, page[(row * kScreenCols + col) * 2]);
        text += '\n';
    }
    return text;
}

namespace {

class HeadlessBackend final : public DisplayBackend {
public:
    explicit HeadlessBackend(FILE* script) : script_(script) {
        if (const char* prefix = std::getenv("RAVO_SCREEN")) prefix_ = prefix;
    }

    void key_wait(const Frame& frame) override {
        if (prefix_.empty() || !frame.text) return;
        if (frame.graphics) graphics_write_png(prefix_ + ".png");
        if (FILE* f = std::fopen((prefix_ + ".txt").c_str(), "w")) {
            std::string text = frame.graphics ? graphics_screen_text() : screen_text(frame.text);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }

    // No live keyboard exists here, so a read reports the end of input at once.
    InputEvent read_input(int) override { return InputEvent{InputEvent::Kind::Ended}; }
    FILE* script_input() override { return script_; }

private:
    FILE* script_;
    std::string prefix_;  // RAVO_SCREEN: where the screens go
};

}  // namespace

std::unique_ptr<DisplayBackend> make_headless_backend(FILE* script) {
    return std::make_unique<HeadlessBackend>(script);
}

}  // namespace ravo

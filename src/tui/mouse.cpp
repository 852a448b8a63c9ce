#include "tui/mouse.h"
#include "platform/context.h"

#include <array>
#include <cstdlib>

#include "platform/display.h"
#include "tui/keys.h"
#include "core/report.h"

namespace ravo {
namespace {

struct MouseState {
    bool started = false;
    int mode = mouse::Off;
    std::array<int, kMouseModeStack> stack{};
    int depth = 0;
    bool have_last = false;  // the last position is known
    int last_x = 0;
    int last_y = 0;
    int step_x = 10;
    int step_y = 10;
    int key = 0;
    int steps = 1;
    bool clicked = false;  // the key is a left click's Enter
    int click_row = -1;    // the cell under the pointer when it was pressed
    int click_column = -1;
};

MouseState& ms() {
    return context_state<MouseState>();
}

// The devices in the order they are tried.
constexpr int kDevices[] = {kPointerMouseDriver, kPointerBusMouse, kPointerSerialCom2, kPointerSerialCom1};

// Pointer units per key step: 10 times the sensitivity factor.
int step_size(double factor) {
    if (factor < 0.000001) factor = 1.0;
    return static_cast<int>(10.0 * factor + 0.5);
}

// The main menu moves across wide items; the graphics screen moves finely
// when it is entered and a little less finely when it is returned to.
void set_steps(int mode, bool entered) {
    double fx = 1.0, fy = 1.0;
    if (mode == mouse::MainMenu) fx = 3.0;
    if (mode == mouse::Graphics) fx = fy = entered ? 0.2 : 0.5;
    ms().step_x = step_size(fx);
    ms().step_y = step_size(fy);
}

// Waits until every button is up; both outer buttons together at any time
// cancel the click.
int after_release(int key) {
    for (;;) {
        PointerState p = display_pointer();
        if (p.buttons == 0) return key;
        if (p.buttons == 5) key = 0;
        display_wait_input();
    }
}

int movement_key(const PointerState& p) {
    MouseState& m = ms();
    const int dx = p.x - m.last_x;
    const int dy = p.y - m.last_y;
    const double share_x = std::abs(dx) / static_cast<double>(m.step_x);
    const double share_y = std::abs(dy) / static_cast<double>(m.step_y);
    if (share_x > share_y) {
        const int steps = std::abs(dx) / m.step_x;
        if (steps < 1) return 0;
        m.last_x = p.x;
        m.steps = steps;
        if (m.mode == mouse::Form) return dx > 0 ? key::Down : key::Up;
        return dx > 0 ? key::Right : key::Left;
    }
    const int steps = std::abs(dy) / m.step_y;
    if (steps < 1) return 0;
    m.last_y = p.y;
    // A bar menu has no vertical moves; the movement is used up so that it
    // does not outweigh the next horizontal one.
    if (m.mode == mouse::BarMenu) return 0;
    m.steps = steps;
    return dy > 0 ? key::Up : key::Down;
}

}  // namespace

void mouse_start() {
    MouseState& m = ms();
    for (int device : kDevices) {
        if (!display_pointer_exists(device)) continue;
        m.started = display_pointer_start(device);
        break;
    }
    m.have_last = false;
}

void mouse_stop() {
    if (ms().started) display_pointer_stop();
    ms().started = false;
}

void mouse_mode(int mode) {
    MouseState& m = ms();
    if (m.depth == kMouseModeStack) {
        internal_error("mouse", 55);
        return;
    }
    m.stack[m.depth++] = m.mode;
    m.mode = mode;
    set_steps(mode, true);
}

void mouse_restore() {
    MouseState& m = ms();
    m.mode = m.depth > 0 ? m.stack[--m.depth] : mouse::Off;
    set_steps(m.mode, false);
}

int mouse_current_mode() { return ms().mode; }

int mouse_poll() {
    MouseState& m = ms();
    mouse_forget_key();
    if (!m.started) return 0;
    PointerState p = display_pointer();
    if (!p.known) return 0;
    if (!m.have_last) {
        m.last_x = p.x;
        m.last_y = p.y;
        m.have_last = true;
    }
    switch (p.buttons) {
    case 0: m.key = movement_key(p); break;
    case 1: m.key = after_release(key::Escape); break;
    case 4:
        // Movement is counted from the click on, not from before it.
        m.last_x = p.x;
        m.last_y = p.y;
        m.click_row = p.row;
        m.click_column = p.column;
        m.key = after_release(key::Enter);
        m.clicked = m.key == key::Enter && p.row >= 0 && p.column >= 0;
        break;
    default: m.key = after_release(0); break;
    }
    if (m.key == 0) m.steps = 1;
    return m.key;
}

int mouse_key() { return ms().key; }
int mouse_steps() { return ms().steps; }

void mouse_forget_key() {
    ms().key = 0;
    ms().steps = 1;
    ms().clicked = false;
}

bool mouse_click_cell(int& row, int& column) {
    const MouseState& m = ms();
    if (!m.clicked) return false;
    row = m.click_row;
    column = m.click_column;
    return true;
}

}  // namespace ravo

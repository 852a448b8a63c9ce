// The mouse in place of the arrow, Enter and Escape keys: the key reader
// polls it while it waits, and pointer movement and buttons become keys.
#pragma once

namespace ravo {

// Mouse modes; the mode chooses the pointer units per key step and how
// movement turns into keys.
namespace mouse {
constexpr int Off = 0;
constexpr int MainMenu = 2;
constexpr int BarMenu = 3;
constexpr int Form = 4;
constexpr int Graphics = 5;
}  // namespace mouse

constexpr int kMouseModeStack = 9;

// Starts the first pointing device found (mouse driver, bus mouse, serial
// mouse on COM2, on COM1); with none the mouse stays off.
void mouse_start();
void mouse_stop();

// Saves the current mode and switches to another; mouse_restore returns to
// the saved one (Off when none is saved).
void mouse_mode(int mode);
void mouse_restore();
int mouse_current_mode();

// One poll: the key that pointer movement or a click stands for, 0 if none.
int mouse_poll();

// The key the last poll produced (0 if none) and how many steps it stands
// for (1 for keyboard keys); menus move that many items at once.
int mouse_key();
int mouse_steps();
// Whether the last poll's key is the Enter of a left click on a known text
// cell, and that cell (where the button went down): menus choose the item
// under it.
bool mouse_click_cell(int& row, int& column);
// A key came from elsewhere: no mouse key, one step.
void mouse_forget_key();

}  // namespace ravo

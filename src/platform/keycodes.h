// The PC key codes every part of the program uses: the terminal decoder
// produces them, the key reader serves them, the menus and forms act on
// them, and the end-to-end scripts read their numbers from this file (one
// "constexpr int Name = code;" a line).
#pragma once

namespace ravo {

// Key codes: characters 1-255 as typed; extended keys are 256 + scan code.
namespace key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int F1 = 315;
constexpr int F2 = 316;
constexpr int F3 = 317;
constexpr int F4 = 318;
constexpr int F5 = 319;
constexpr int F6 = 320;
constexpr int F7 = 321;
constexpr int F8 = 322;
constexpr int F9 = 323;
constexpr int F10 = 324;
constexpr int Home = 327;
constexpr int Up = 328;
constexpr int PgUp = 329;
constexpr int Left = 331;
constexpr int Right = 333;
constexpr int End = 335;
constexpr int Down = 336;
constexpr int PgDn = 337;
constexpr int Ins = 338;
constexpr int Del = 339;
constexpr int Typed = 511;  // one-key fields: "a character was typed"
constexpr int Extended = 256;
}  // namespace key

}  // namespace ravo

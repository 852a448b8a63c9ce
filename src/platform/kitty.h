// Images in terminals that speak the kitty graphics protocol: a PNG sent in
// chunks of base64 inside APC sequences, shown at the cursor.
#pragma once

#include <string>
#include <string_view>

namespace ravo {

// The protocol's query of a 1 x 1 image: a terminal that knows the protocol
// answers ESC _ G i=31;OK ESC \ (see kitty_answer_ok).
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Whether the body of an APC answer (between ESC _ and ESC \) says that the
// query's image was taken.
bool kitty_answer_ok(std::string_view body);

// Appends the sequences that show `png` at the cursor as image `id`,
// replacing what that image showed before, without moving the cursor and
// without answers from the terminal. With columns and rows above 0 the
// image is scaled to that many cells; else it is shown at its own size.
void kitty_image(std::string_view png, int id, int columns, int rows, std::string& out);

// Appends the sequence that removes every image the terminal shows.
void kitty_delete_all(std::string& out);

}  // namespace ravo

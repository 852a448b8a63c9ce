// The model database file: opening a model into memory, saving it, making a
// new empty one, and the templates new models are made from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ravo {

// Loads the model database `name` + ".dbs" (trailing blanks of the name do
// not count), replacing the model in memory. 0 on success; 1 when the file
// cannot be opened or is short or damaged: the error has been shown and the
// model in memory is the one that was there before.
int db_open(std::string_view name);
// The same for the model database `file`, whose base name (at most 8
// characters, blank-padded) the model takes. Without `stamp` the opening is
// not written back to the file, which is then only read.
int db_open_file(const std::string& file, const std::string& base, bool stamp);

// The model database `file` opened as File > Retrieve opens it: the model
// takes the name `name` and the base name `base`, and its unit tables are
// selected. A model of more lines than the listing holds is refused with a
// note (the program then ends); a file that cannot be opened has shown its
// error and left the model as it was. The caller releases what was drawn
// of the old model.
enum class RetrieveResult { Opened, NotOpened, TooManyLines };
RetrieveResult db_retrieve(const std::string& file, std::string_view name, const std::string& base, bool stamp);

// Writes the whole model to `name` + ".dbs". With rename set the model takes
// that base name and the change stamps are brought up to date; without it
// the file is a copy. The old file is replaced only once the new one has been
// written completely.
void db_save(std::string_view name, bool rename);
// The same into `file`, the model taking the base name `base` with rename.
void db_save_file(const std::string& file, const std::string& base, bool rename);

// Replaces the model by an empty one named `name`, made from the templates.
void db_new(std::string_view name);

// The 1024-byte template of the global control record. Configuration
// switches write new-model defaults into it.
uint8_t* global_template();

// How a new model gets its listing redrawn (from line, to line); the shell
// installs it, and by default nothing is drawn.
void set_listing_repaint(std::function<void(int from, int to)> repaint);

// Today's date as "%2d/%2d/%2d" (month, day, two-digit year) and the current
// time as "%2d:%2d:%2d.%2d", each with its blanks turned into "0".
std::string date_stamp();
std::string time_stamp();

}  // namespace ravo

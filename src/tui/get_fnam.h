// The file-name picker: a bar menu of the names in the current directory that
// a filter accepts, with a last item for typing another name.
#pragma once

#include <functional>
#include <string>

namespace ravo {

// Called with each directory entry's name; non-zero lists it.
using FileFilter = std::function<int(const char* name)>;

// `name` is edited in the typed-entry field of `width` characters (20 for a
// model name) and comes back that wide, blank-padded. Returns 0 when a
// listed file was chosen (its name, cut to the width, in `name`), 27 for
// Escape (`name` left alone), or the key that ended the typed entry (Enter,
// F10 or Escape).
int get_fnam(std::string& name, int width, const FileFilter& filter);

// The widest typed-entry field the menu row holds after its prompt: for a
// model name with its folders.
int picker_path_width();

// Item limits of the picker: names listed, and the table with its header and
// the typed-entry item.
constexpr int kPickerMaxFiles = 98;
constexpr int kPickerMaxItems = 100;

}  // namespace ravo

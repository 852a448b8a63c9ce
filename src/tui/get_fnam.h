// The file-name picker: a bar menu of the names in the current directory that
// a filter accepts, with a last item for typing another name.
#pragma once

#include <functional>

namespace ravo {

// Called with each directory entry's name; non-zero lists it.
using FileFilter = std::function<int(const char* name)>;

// `name` is a NUL-terminated, blank-padded text whose length is the width of
// the typed-entry field (20 for a model name). Returns 0 when a listed file was
// chosen (its name copied into `name`, blank-padded to the same width), 27 for
// Escape, or the key that ended the typed entry (Enter, F10 or Escape).
int get_fnam(char* name, const FileFilter& filter);

// Item limits of the picker: names listed, and the table with its header and
// the typed-entry item.
constexpr int kPickerMaxFiles = 98;
constexpr int kPickerMaxItems = 100;

}  // namespace ravo

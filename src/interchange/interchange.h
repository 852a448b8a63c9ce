// The Export and Import commands of the main menu: which interchange to run
// for the chosen pulldown entry, and the preparation they share.
#pragma once

#include <cstdint>
#include <functional>

namespace ravo {

// The importers read only regular files: the words added to their "cannot
// open" message when the name is a directory, a FIFO or a device.
constexpr uint16_t kMsgNotRegularFile = 14148;

// Runs the export chosen in the Export pulldown by its letter: A (CAD
// script), S (EKM file) or N (neutral file). A model without a point line is
// refused with a note.
void export_command(char letter);

// Runs the import chosen in the Import pulldown by its letter: S (EKM file)
// or N (neutral file), after the user has picked the file.
void import_command(char letter);

// How the graphic command's drawing tables are freed before an import
// replaces the model they describe; the graphics module installs it. None by
// default.
void set_drawing_release(std::function<void()> release);
void release_drawing();

// Hooks back to their defaults (tests).
void interchange_reset();

}  // namespace ravo

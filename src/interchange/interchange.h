// The Export and Import commands of the main menu: which interchange to run
// for the chosen pulldown entry, and the preparation they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/output.h"

namespace ravo {

// The importers read only regular files: the words added to their "cannot
// open" message when the name is a directory, a FIFO or a device.
constexpr uint16_t kMsgNotRegularFile = 14148;

// An import's input opened for reading: only a regular file, since a folder,
// a device or a pipe would give an empty model, an endless file or an open
// that never returns. Null after the error box of report_unopened_input.
FILE* open_import_input(const std::string& path, uint16_t cant_open);
// The error box of an input that was not opened: message `cant_open` with
// the path, and why when it is no regular file.
void report_unopened_input(const std::string& path, uint16_t cant_open, bool not_regular);

// Runs the export chosen in the Export pulldown by its letter: A (CAD
// script), S (EKM file), N (neutral file), D (DXF drawing), L (glTF
// model) or P (piping component file). A model without a point line is refused with a note.
void export_command(char letter);
// The same export into the file at `path` (the file named after the model
// when it is empty); what goes wrong is reported through the boxes.
void export_to(char letter, const std::string& path);

// A file the Export command writes while it draws the model: opened before
// the graphics screen, fed by the draw pass, closed after it.
class ExportFile : public DrawOutput {
public:
    // Creates the file named after the model: the model name without its
    // trailing blanks and the file's extension.
    bool open(std::string_view model_name);
    // Creates the file at `path` (written beside it until it is closed) and
    // joins the draw pass's outputs; false, after its error box, when the
    // file cannot be created.
    virtual bool open_file(const std::string& path) = 0;
    // The extension of a file named after the model (".ekm").
    virtual std::string_view file_extension() const = 0;
    // Completes the file and leaves the draw pass's outputs.
    virtual void close() = 0;
    // The status text shown while it is written: a message and the
    // extension shown after the model name.
    virtual uint16_t status_message() const = 0;
    virtual std::string_view status_extension() const = 0;
};

// The export of the drawing into `file`: the kind lists recounted, the
// drawing tables built afresh, the file opened, the whole model drawn on the
// graphics screen and into the file, the file closed; after two seconds the
// text screen comes back. A file that cannot be created leaves the drawing
// on the screen only. The file is `path`, or named after the model when
// that is empty.
void export_drawing(ExportFile& file, const std::string& path = {});

// Runs the import chosen in the Import pulldown by its letter: S (EKM
// file), N (neutral file) or P (piping component file), after the user has
// picked the file. True when the import replaced the model.
bool import_command(char letter);


}  // namespace ravo

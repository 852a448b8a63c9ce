// Entry forms: a screen adds its fields one by one (each is shown as it is
// added), then reads the whole form; the user moves between the fields and
// edits them in place. Values stay text of a fixed width; validators check
// them as they are left. The same field editor serves one-key answers
// (yes/no questions).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ravo {

constexpr int kFormFieldMax = 84;

// A field validator gets the value text and returns 0 to accept it; when it
// refuses it has beeped already and returns the 1-based position in the
// field where editing resumes.
using FieldValidator = int (*)(const std::string& value);

struct FormField {
    int16_t row = 0;
    int16_t column = 0;
    std::string* value = nullptr;       // the caller's text, kept at `width` characters
    int width = 0;
    const char* description = nullptr;  // shown on row 1 while the field is edited
    const char* topic = nullptr;        // help topic while the field is edited
    FieldValidator validator = nullptr;
    uint8_t edit_attr = 0x70;
    uint8_t show_attr = 0x07;
};

// The one form all screens share; fields are numbered from 1.
struct Form {
    int current = 0;
    int count = 0;
    int window = 0;  // the window the fields belong to, 0 for the bare screen
    std::array<FormField, kFormFieldMax> fields;

    // Field `number` of the form; nullptr, after an internal error, for a
    // number outside 1 … count.
    FormField* field(int number);
};

// Called after the last field: 0 accepts the form, otherwise the number of
// the field to go back to.
using EndCheck = int (*)(Form& form);

// Appends a field of `width` characters to the shared form (for the current
// window) and shows its value, which is cut or blank-padded to the width
// first: 0, or -1 (the value left alone) when the form has kFormFieldMax
// fields already. The value is edited in place until the form is read.
int getsay(int row, int column, std::string& value, int width, FieldValidator validator,
           const char* description, const char* topic);

// Writes the prompt at (row, column) and adds a plain field right after it.
void prompt_field(int row, int column, const char* prompt, std::string& value, int width);

// Reads the shared form and empties it. Returns the key that ended it:
// Enter (13), Escape (27) or F10 (324).
int form_read(EndCheck check);

// Edits one value of `width` characters (cut or blank-padded to it first) in
// place at (row, column) of the current window and returns the key that
// ended editing. picture nullptr: free text; "@": a one-key answer, where a
// typed character replaces the value and the result is key::Typed (511).
int get_field(int row, int column, std::string& value, int width, const char* picture,
              uint8_t edit_attr, uint8_t show_attr, FieldValidator validator);

// get_field at the logical cursor with the current window's attributes and
// no validator.
int prompt_get(std::string& value, int width, const char* picture);

// Prepares the screen for a form and opens its window; form_close undoes it.
int form_open(int top, int left, int bottom, int right, const char* title);
int form_close(int handle);

// The shared form (end checks and tests read it).
Form& shared_form();

// Insert mode (toggled by Ins, kept across fields and forms) and form mode
// (on while a form window is open: Left and Right move inside a field).
bool insert_mode();
bool form_mode();

}  // namespace ravo

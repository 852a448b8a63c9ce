// The help viewer: a page of help for the current topic, from the product's
// help text file and its topic index, shown in a window on the help key.
#pragma once

#include "tui/keys.h"

namespace ravo {

// Longest topic name in the index, and how many topics the index holds.
constexpr int kHelpNameMax = 39;
constexpr int kHelpTopicMax = 500;
// Lines of a topic shown in the window.
constexpr int kHelpPageLines = 14;

// Opens the help text file (kept open) and loads the topic index: 0, or -1
// when the text file cannot be opened, -2 when the index cannot be opened,
// -3 when closing the index fails. Without help files no topic has help.
int help_open(const char* text_name, const char* index_name);

// Makes a topic current (nullptr: none) and returns the previous one.
const char* help_topic(const char* topic);

// Installs what the help key runs (the shell installs help_show); returns
// the previous hook.
HelpHook help_hook(HelpHook hook);

// 1 with the help text positioned at the topic's page, 0 when the index does
// not hold the topic. Topics are compared in upper case.
int help_find(const char* topic);

// The help window for the current topic; returns after Escape.
void help_show();

// Closes the help text and empties the index (exit and tests).
void help_reset();

}  // namespace ravo

// Console programs and the terminal they start in. On the desktop the
// program was first written for, a console program got a console window of
// its own; here it gets a terminal emulator.
#pragma once

#include "pathsearch.h"

#include <string>
#include <vector>

// Whether the program a program text names starts in a terminal:
// - a desktop entry decides by its Terminal key;
// - an executable that an installed desktop entry starts decides by that
//   entry;
// - another ELF executable needs one unless it links a windowing or toolkit
//   library (X11, xcb, Wayland, GTK, GDK, Qt GUI, SDL and the like);
// - any other executable is a script (with "#!" or run by /bin/sh) and
//   needs one.
// False for anything that cannot start: a missing file, a folder, a file
// without execute permission, an entry that is no application.
bool StartsInTerminal(const ProgramText &program);

// The libraries an ELF file names as needed (DT_NEEDED), read from its
// dynamic section. False when the file is not ELF; true with an empty list
// for an ELF linked statically or too damaged to read.
bool GetNeededLibraries(const std::string &file,
                        std::vector<std::string> *libraries);

// The words that start a program inside a terminal: the program and its
// arguments follow them. The terminal is the first of these that is
// installed: $TERMINAL (split into words as a shell splits them, nothing
// expanded), x-terminal-emulator, then a short list of common terminals;
// bare names are found along the absolute folders of $PATH. The last word is
// the option after which the terminal takes the program and its arguments as
// separate words: "-e" but for a terminal of the list that reads "-e"
// otherwise ("--" for gnome-terminal, "-x" for xfce4-terminal, mate-terminal
// and terminator, none for kitty and foot). False when there is none.
bool FindTerminal(std::vector<std::string> *command);

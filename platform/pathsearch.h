// Finding the program a program text names, the one way every start and
// every lookup of the layer does it.
#pragma once

#include "windef.h"

#include <string>
#include <vector>

// The first executable regular file called name in an absolute folder of
// $PATH ("/usr/local/bin:/usr/bin:/bin" when $PATH is unset); empty when
// there is none. Empty and relative elements are skipped: they would mean
// the current folder, which the launch has made the document's folder.
std::string FindProgramAlongPath(const std::string &name);

// $PATH without its empty and relative elements, for a started program.
std::string AbsolutePathVariable();

// What a program text starts.
struct ProgramText {
  // The program's file: the first word as written when it holds a '/',
  // else the file found along $PATH. Not checked further: it may be gone.
  std::string file;
  // The words to start, the first as written: the whole text alone when it
  // names an existing file, blanks and all; else its words as a shell splits
  // them, quotes and backslashes honoured, nothing expanded.
  std::vector<std::string> words;
  // The text names a desktop entry file whole (its ending in any case).
  bool desktopEntry = false;
};

// Reads a program text. Returns 0, or an error number when it names no
// program (ENOENT: empty, or a bare name not found along $PATH; EINVAL:
// quotes that do not close) with the reason in words.
DWORD ParseProgramText(const std::string &text, ProgramText *parsed,
                       std::string *reason);

// Finding a program by its bare name along $PATH, for the layer's starts.
#pragma once

#include <string>

// The first executable regular file called name in an absolute folder of
// $PATH ("/usr/local/bin:/usr/bin:/bin" when $PATH is unset); empty when
// there is none. Empty and relative elements are skipped: they would mean
// the current folder, which the launch has made the document's folder.
std::string FindProgramAlongPath(const std::string &name);

// $PATH without its empty and relative elements, for a started program.
std::string AbsolutePathVariable();

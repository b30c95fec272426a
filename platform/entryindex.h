// The installed application entries, by the executable each one starts: an
// executable that an entry starts is a program of the desktop, with the
// entry's icon and the entry's choice of a terminal.
#pragma once

#include <string>
#include <vector>

struct _GIcon;

// Where an icon comes from: a picture file, or names to look up in the icon
// theme, best first.
struct IconSource {
  std::string file;
  std::vector<std::string> names;
  bool empty() const { return file.empty() && names.empty(); }
};

// The source of a GIO icon; empty for none or an icon of another kind.
IconSource IconSourceOf(_GIcon *icon);

struct InstalledProgram {
  IconSource icon;
  bool terminal = false; // the entry's Terminal key
};

// The installed entry that stands for the executable at path (symbolic
// links followed, so any name of the same file finds it); nullptr when no
// installed entry starts it. Entries are indexed once per process, at the
// first call: entries installed later are not seen.
const InstalledProgram *FindInstalledProgram(const std::string &path);

// How many times this process has indexed the entries: 0 or 1.
int InstalledProgramIndexBuilds();

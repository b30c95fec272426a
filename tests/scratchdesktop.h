// A desktop of the test's own: the only applications the process sees are
// the desktop entries made here, its defaults come from a mimeapps.list of
// its own, and content types come from the system's MIME database. GIO finds
// the programs for a type through each folder's mimeinfo.cache, not the
// entries' MimeType keys: the cache is kept as update-desktop-database
// would write it.
//
// GIO reads the data folders and the desktop entries once per process, at
// its first lookup: make the desktop, and every entry, before that. ctest
// runs each case in a process of its own.
#pragma once

#include "testenv.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

class ScratchDesktop {
public:
  ScratchDesktop() {
    namespace fs = std::filesystem;
    for (const char *dir : {"data/applications", "dirs", "bin"})
      fs::create_directories(root_ / dir);
    std::error_code ec;
    fs::create_directory_symlink("/usr/share/mime", root_ / "dirs/mime", ec);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "dirs").c_str(), 1);
    std::string path = root_ / "bin";
    if (const char *old = std::getenv("PATH"))
      path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
  }

  // Writes applications/ID (a name ending in ".desktop") starting the
  // program PROGRAM: a script made in the scratch bin folder, or, for a
  // path, that file. more holds further lines of the entry. Returns the
  // entry's full path.
  std::string AddEntry(const std::string &id, const std::string &name,
                       const std::string &mimeTypes, const std::string &program,
                       const std::string &more = "") {
    if (program.find('/') == std::string::npos) {
      const std::string script = root_ / ("bin/" + program);
      if (!std::filesystem::exists(script)) {
        WriteWholeFile(script, "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
      }
    }
    std::string text = "[Desktop Entry]\nType=Application\n";
    if (!name.empty())
      text += "Name=" + name + "\n";
    text += "Exec=" + program + " %f\n";
    if (!mimeTypes.empty())
      text += "MimeType=" + mimeTypes + "\n";
    text += more;
    const std::string entry = root_ / ("data/applications/" + id);
    WriteWholeFile(entry, text);
    std::size_t start = 0;
    while (start < mimeTypes.size()) {
      std::size_t end = mimeTypes.find(';', start);
      if (end == std::string::npos)
        end = mimeTypes.size();
      if (end > start)
        cache_[mimeTypes.substr(start, end - start)] += id + ";";
      start = end + 1;
    }
    std::string cache = "[MIME Cache]\n";
    for (const auto &[type, ids] : cache_)
      cache += type + "=" + ids + "\n";
    WriteWholeFile(root_ / "data/applications/mimeinfo.cache", cache);
    return entry;
  }

  // The user's mimeapps.list: "[Default Applications]" and the like.
  void SetMimeApps(const std::string &text) {
    WriteWholeFile(
        std::string(std::getenv("XDG_CONFIG_HOME")) + "/mimeapps.list", text);
  }

  // A file in a folder of documents of its own.
  std::string Document(const std::string &name, const std::string &content) {
    std::filesystem::create_directories(root_ / "docs");
    const std::string path = root_ / ("docs/" + name);
    WriteWholeFile(path, content);
    return path;
  }

  // The running test program, and a link to it in the scratch bin folder
  // by its own name, so that an entry can start it either way.
  std::string ThisProgram() {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string link =
        root_ / ("bin/" + std::filesystem::path(self).filename().string());
    std::error_code ec;
    std::filesystem::create_symlink(self, link, ec);
    return self;
  }

  const TempDir &root() const { return root_; }

private:
  TempDir root_{"pelmor-desktop"};
  std::map<std::string, std::string> cache_; // type: ids, each ending in ';'
};

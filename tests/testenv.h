// Small helpers shared by the tests: temporary folders and whole-file I/O.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
  explicit TempDir(const std::string &stem = "pelmor-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    char *made = mkdtemp(pattern.data());
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const {
    return path_ + "/" + name;
  }

private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteWholeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The configuration folder this test process uses ($XDG_CONFIG_HOME/pelmor).
inline std::string ConfigDir() {
  return std::string(std::getenv("XDG_CONFIG_HOME")) + "/pelmor";
}

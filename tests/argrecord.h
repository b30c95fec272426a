// Reading what the argument recorder (tests/helpers/argrecorder.cpp) wrote:
// its arguments and the fields describing how it was started.
#pragma once

#include "error.h"
#include "process.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct Record {
  std::vector<std::string> args;
  std::map<std::string, std::string> fields;
  std::string Field(const std::string &key) const {
    auto it = fields.find(key);
    return it == fields.end() ? "" : it->second;
  }
  pid_t Id(const std::string &key) const {
    return static_cast<pid_t>(std::atol(Field(key).c_str()));
  }
  // Descriptor numbers from the "fds" field ("<fd> <target>" per line).
  std::vector<int> Fds() const {
    std::vector<int> fds;
    std::string list = Field("fds");
    for (size_t at = 0; at < list.size();) {
      fds.push_back(std::atoi(list.c_str() + at));
      size_t end = list.find('\n', at);
      at = end == std::string::npos ? list.size() : end + 1;
    }
    return fds;
  }
};

// Fields are "<key> <length>\n<bytes>\n".
inline bool ParseRecord(const std::string &text, Record *record) {
  size_t at = 0;
  while (at < text.size()) {
    size_t blank = text.find(' ', at);
    size_t newline = text.find('\n', blank);
    if (blank == std::string::npos || newline == std::string::npos)
      return false;
    std::string key = text.substr(at, blank - at);
    size_t length = std::stoul(text.substr(blank + 1, newline - blank - 1));
    if (newline + 1 + length + 1 > text.size())
      return false;
    std::string value = text.substr(newline + 1, length);
    if (key == "arg")
      record->args.push_back(value);
    else
      record->fields[key] = value;
    at = newline + 1 + length + 1;
  }
  return true;
}

// Waits for the started program to write its record: a bounded wait for a
// file to appear, not a measure of how fast anything is.
inline bool WaitFor(const std::string &path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline Record ReadRecord(const std::string &path) {
  Record record;
  EXPECT_TRUE(WaitFor(path)) << "the started program wrote no record";
  EXPECT_TRUE(ParseRecord(ReadWholeFile(path), &record));
  return record;
}

// Starts the program with the document as the list does and expects it to
// fail with the error: one "pelmor: cannot start" line that names the
// program, and no record, so nothing was started.
inline void ExpectFailedStart(const std::string &program,
                              const std::string &document, DWORD error,
                              const std::string &record) {
  const std::string line = program + " " + document;
  SetLastError(0);
  testing::internal::CaptureStderr();
  UINT result =
      WinExec(line.c_str(), program.c_str(), document.c_str(), SW_SHOW);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(result, 32u);
  EXPECT_EQ(GetLastError(), error) << err;
  EXPECT_EQ(err.rfind("pelmor: cannot start \"" + program, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(std::filesystem::exists(record)) << "something started";
}

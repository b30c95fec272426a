// Fuzzes the private profile store: any file text, then one change of any
// kind, checked against the store's own promises.
//
// An input is a command line, then the file's bytes:
//   S|section|key|value       set a key
//   K|section|key             remove a key
//   R|section                 remove a section
//   W|section|k=v|k=v...      replace a section's keys
//   E|section|mode|line       edit the section; mode u: give every line back,
//                             f: refuse, r: reverse, d: drop the first line,
//                             a: append line, c: give the first key the value
//                             line, e: give back nothing
//   anything else             read only
// A section "#n" stands for the file's n-th section name, a key "#n" for the
// n-th key of that section, so that changes meet existing names often.
//
// Promises checked: every read gives what a plain reading of the text says;
// a write of good names succeeds and a write of bad ones fails with
// ERROR_INVALID_NAME and leaves the file alone; what is written reads back as
// written; lines outside the changed section keep their bytes, and the
// section's other lines keep their text and order.
#include "error.h"
#include "profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_file; // the profile, in a folder of the fuzzer's own
std::string g_folder;

void RemoveFolder() {
  for (const char *leaf : {"/fuzz.ini", "/fuzz.ini.lock", "/.fuzz.ini.tmp"})
    unlink((g_folder + leaf).c_str());
  rmdir(g_folder.c_str());
}

void Check(bool ok, const char *what, const std::string &detail = "") {
  if (ok)
    return;
  std::fprintf(stderr, "broken promise: %s %s\n", what, detail.c_str());
  RemoveFolder();
  std::abort();
}

// ---------------------------------------------------------------------------
// A plain reading of a profile text, written from the format's rules.

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return std::string(s);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// The value a reader gets from the text after '=' (blanks trimmed).
std::string ReadForm(std::string v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    v = v.substr(1, v.size() - 2);
  size_t nul = v.find('\0');
  return nul == std::string::npos ? v : v.substr(0, nul);
}

struct MLine {
  size_t begin, next;
  std::string text; // without its line end
  enum Kind { Other, Header, Key } kind = Other;
  std::string name, value; // header or key name; key value, trimmed
  bool Nameable() const {
    return kind == Key && name.find('\0') == std::string::npos;
  }
};

struct MSection {
  std::string name;
  size_t header, end; // line indices: header, past the last line
};

struct Model {
  std::string text;
  std::vector<MLine> lines;
  std::vector<MSection> sections;

  explicit Model(std::string t) : text(std::move(t)) {
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < text.size()) {
      MLine l;
      l.begin = pos;
      size_t stop = text.find_first_of("\r\n", pos);
      if (stop == std::string::npos) {
        l.text = text.substr(pos);
        l.next = text.size();
      } else {
        l.text = text.substr(pos, stop - pos);
        l.next = text[stop] == '\r' && stop + 1 < text.size() &&
                         text[stop + 1] == '\n'
                     ? stop + 2
                     : stop + 1;
      }
      Classify(l);
      if (l.kind == MLine::Header) {
        if (!sections.empty())
          sections.back().end = lines.size();
        sections.push_back({l.name, lines.size(), lines.size() + 1});
      }
      lines.push_back(l);
      pos = l.next;
    }
    if (!sections.empty())
      sections.back().end = lines.size();
  }

  static void Classify(MLine &l) {
    size_t s = 0;
    while (s < l.text.size() && IsBlank(l.text[s]))
      ++s;
    if (s == l.text.size())
      return;
    if (l.text[s] == '[') {
      size_t close = l.text.find(']', s + 1);
      l.kind = MLine::Header;
      l.name = Trim(std::string_view(l.text).substr(
          s + 1,
          close == std::string::npos ? std::string::npos : close - s - 1));
      return;
    }
    if (l.text[s] == ';')
      return;
    size_t eq = l.text.find('=', s);
    if (eq == std::string::npos)
      return;
    l.kind = MLine::Key;
    l.name = Trim(std::string_view(l.text).substr(s, eq - s));
    l.value = Trim(std::string_view(l.text).substr(eq + 1));
  }

  const MSection *First(std::string_view name) const {
    for (const MSection &s : sections)
      if (SameName(s.name, name))
        return &s;
    return nullptr;
  }
  // What GetPrivateProfileString must give; found false for the default.
  std::string Read(std::string_view section, std::string_view key,
                   bool &found) const {
    found = false;
    const MSection *s = First(section);
    if (!s)
      return "";
    for (size_t i = s->header + 1; i < s->end; ++i)
      if (lines[i].kind == MLine::Key && SameName(lines[i].name, key)) {
        found = true;
        return ReadForm(lines[i].value);
      }
    return "";
  }
  // The key lines an edit is given.
  std::vector<std::string> Given(std::string_view section) const {
    std::vector<std::string> given;
    if (const MSection *s = First(section))
      for (size_t i = s->header + 1; i < s->end; ++i)
        if (lines[i].Nameable())
          given.push_back(lines[i].name + "=" + ReadForm(lines[i].value));
    return given;
  }
  // Line texts, leaving out the lines for which skip is true.
  template <typename Skip> std::vector<std::string> Texts(Skip skip) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!skip(i))
        out.push_back(lines[i].text);
    return out;
  }
  size_t SectionOf(size_t line) const {
    for (size_t s = 0; s < sections.size(); ++s)
      if (line >= sections[s].header && line < sections[s].end)
        return s;
    return SIZE_MAX;
  }
};

// ---------------------------------------------------------------------------

std::string ReadFile() {
  std::string out;
  FILE *f = std::fopen(g_file.c_str(), "rb");
  if (!f)
    return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.append(buffer, n);
  std::fclose(f);
  return out;
}

void WriteFile(const std::string &text) {
  // In place, so that the store's cache meets a file whose identity may
  // repeat.
  int fd = open(g_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Check(fd >= 0, "cannot write the test file");
  size_t done = 0;
  while (done < text.size()) {
    ssize_t r = write(fd, text.data() + done, text.size() - done);
    Check(r > 0, "cannot write the test file");
    done += static_cast<size_t>(r);
  }
  close(fd);
}

std::string Get(const std::string &section, const std::string &key,
                size_t room) {
  std::vector<char> buffer(room + 2, '#');
  int n = GetPrivateProfileString(section.c_str(), key.c_str(), "\x01",
                                  buffer.data(), static_cast<int>(room + 2),
                                  g_file.c_str());
  std::string got(buffer.data());
  Check(static_cast<size_t>(n) == got.size(), "count differs from the text");
  return got;
}

// Every section and key of the text (a bounded number) reads as the model
// says, and so does a name that is not there.
void CheckReads(const Model &m) {
  size_t checked = 0;
  for (const MSection &s : m.sections) {
    if (s.name.find('\0') != std::string::npos)
      continue;
    for (size_t i = s.header + 1; i < s.end && checked < 64; ++i) {
      const MLine &l = m.lines[i];
      if (!l.Nameable())
        continue;
      bool found;
      std::string expected = m.Read(s.name, l.name, found);
      std::string got = Get(s.name, l.name, m.text.size());
      Check(got == (found ? expected : "\x01"), "read differs",
            s.name + "/" + l.name);
      ++checked;
    }
  }
  // A name the text may hold too: the model says which.
  bool found;
  std::string expected = m.Read("no such section\x02", "k", found);
  Check(Get("no such section\x02", "k", m.text.size()) ==
            (found ? expected : "\x01"),
        "read of a section that may be missing");
}

bool HasLineEnd(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}
bool GoodSection(std::string_view s) {
  return !HasLineEnd(s) && s.find(']') == std::string_view::npos;
}
bool GoodKey(const std::string &trimmed) {
  return !HasLineEnd(trimmed) && trimmed.find('=') == std::string::npos &&
         (trimmed.empty() || (trimmed[0] != ';' && trimmed[0] != '['));
}
bool GoodEntry(const std::string &e) {
  size_t eq = e.find('=');
  return eq != std::string::npos && !HasLineEnd(e) &&
         GoodKey(Trim(std::string_view(e).substr(0, eq)));
}

std::vector<std::string> Split(const std::string &s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at - from));
    if (at == std::string::npos)
      return out;
    from = at + 1;
  }
}

// "#n" names the n-th section, or the n-th key of the section.
std::string PickSection(const Model &m, const std::string &field) {
  if (field.size() < 2 || field[0] != '#' || m.sections.empty())
    return field;
  return m
      .sections[std::strtoul(field.c_str() + 1, nullptr, 10) %
                m.sections.size()]
      .name;
}
std::string PickKey(const Model &m, const std::string &section,
                    const std::string &field) {
  const MSection *s = m.First(section);
  if (field.size() < 2 || field[0] != '#' || !s || s->end - s->header < 2)
    return field;
  size_t i =
      s->header + 1 +
      std::strtoul(field.c_str() + 1, nullptr, 10) % (s->end - s->header - 1);
  return m.lines[i].kind == MLine::Key ? m.lines[i].name : field;
}

// Lines outside the first section of that name kept their bytes, and its
// lines that are not nameable keys kept their text and order.
void CheckOutside(const Model &before, const Model &after,
                  const std::string &section) {
  const MSection *old = before.First(section);
  if (!old) {
    Check(after.text.compare(0, before.text.size(), before.text) == 0,
          "text before a new section changed");
    return;
  }
  size_t head = before.lines[old->header].next;
  Check(after.text.compare(0, head, before.text, 0, head) == 0,
        "text up to the section changed");
  if (old->end < before.lines.size()) {
    size_t tail = before.text.size() - before.lines[old->end].begin;
    Check(after.text.size() >= tail &&
              after.text.compare(after.text.size() - tail, tail, before.text,
                                 before.lines[old->end].begin, tail) == 0,
          "text after the section changed");
  }
  const MSection *now = after.First(section);
  Check(now != nullptr, "section gone");
  auto others = [](const Model &m, const MSection &s) {
    std::vector<std::string> out;
    for (size_t i = s.header + 1; i < s.end; ++i)
      if (!m.lines[i].Nameable())
        out.push_back(m.lines[i].text);
    return out;
  };
  Check(others(before, *old) == others(after, *now),
        "other lines of the section changed");
}

// The first line of each key name among entries reads back as expected.
void CheckEntriesRead(const Model &after, const std::string &section,
                      const std::vector<std::string> &entries,
                      const std::vector<std::string> &kept) {
  for (size_t e = 0; e < entries.size(); ++e) {
    size_t eq = entries[e].find('=');
    std::string key = Trim(std::string_view(entries[e]).substr(0, eq));
    bool first = true;
    for (size_t d = 0; d < e && first; ++d)
      first = !SameName(
          Trim(std::string_view(entries[d]).substr(0, entries[d].find('='))),
          key);
    if (!first)
      continue;
    bool was_given =
        std::find(kept.begin(), kept.end(), entries[e]) != kept.end();
    std::string expected = was_given
                               ? entries[e].substr(eq + 1)
                               : ReadForm(Trim(entries[e].substr(eq + 1)));
    Check(Get(section, key, after.text.size()) == expected,
          "entry does not read back", entries[e]);
  }
}

struct EditScript {
  char mode;
  std::string line;
  std::vector<std::string> given, answer;
  bool called = false;
};

BOOL Edit(LPCSTR keys, std::string *out, LPARAM param) {
  auto *script = reinterpret_cast<EditScript *>(param);
  script->called = true;
  for (const char *p = keys; *p; p += std::strlen(p) + 1)
    script->given.emplace_back(p);
  std::vector<std::string> answer = script->given;
  switch (script->mode) {
  case 'f':
    return FALSE;
  case 'r':
    std::reverse(answer.begin(), answer.end());
    break;
  case 'd':
    if (!answer.empty())
      answer.erase(answer.begin());
    break;
  case 'a':
    if (!script->line.empty()) // an empty line would end the list
      answer.push_back(script->line);
    break;
  case 'c':
    if (!answer.empty())
      answer[0] = answer[0].substr(0, answer[0].find('=') + 1) + script->line;
    break;
  case 'e':
    answer.clear();
    break;
  default:
    break;
  }
  for (const std::string &a : answer)
    out->append(a).push_back('\0');
  script->answer = answer;
  return TRUE;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/pelmor-fuzz-XXXXXX";
  Check(mkdtemp(pattern.data()) != nullptr, "cannot make a folder");
  setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  g_folder = pattern;
  g_file = pattern + "/fuzz.ini";
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t newline = input.find('\n');
  std::string command = input.substr(0, newline);
  std::string text =
      newline == std::string::npos ? "" : input.substr(newline + 1);
  WriteFile(text);
  const Model before(text);
  CheckReads(before);

  // Names are C strings: a command's NUL ends its fields.
  command = command.substr(0, command.find('\0'));
  std::vector<std::string> f = Split(command, '|');
  if (f.size() < 2 || f[0].size() != 1)
    return 0;
  const char op = f[0][0];
  const std::string section = PickSection(before, f[1]);
  if (section.find('\0') != std::string::npos)
    return 0;
  const std::string name = Trim(section);
  auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };

  BOOL result = FALSE;
  bool good = GoodSection(name);
  EditScript script{arg(2).empty() ? 'u' : arg(2)[0], arg(3), {}, {}};
  std::vector<std::string> entries;
  std::string key = PickKey(before, name, arg(2));
  key = Trim(key.substr(0, key.find('\0')));
  SetLastError(0);
  switch (op) {
  case 'S':
  case 'K':
    good = good && GoodKey(key) && (op == 'K' || !HasLineEnd(arg(3)));
    result = WritePrivateProfileString(section.c_str(), key.c_str(),
                                       op == 'S' ? arg(3).c_str() : nullptr,
                                       g_file.c_str());
    break;
  case 'R':
    result = WritePrivateProfileString(section.c_str(), nullptr, nullptr,
                                       g_file.c_str());
    break;
  case 'W': {
    std::string list;
    for (size_t i = 2; i < f.size(); ++i) {
      if (f[i].empty())
        continue; // an empty string would end the list
      entries.push_back(f[i]);
      list += f[i] + '\0';
      good = good && GoodEntry(f[i]);
    }
    list += '\0';
    result = WritePrivateProfileSection(section.c_str(), list.c_str(),
                                        g_file.c_str());
    break;
  }
  case 'E':
    result = EditPrivateProfileSection(section.c_str(), Edit,
                                       reinterpret_cast<LPARAM>(&script),
                                       g_file.c_str());
    if (script.called) {
      Check(script.given == before.Given(name), "edit given other lines");
      for (const std::string &a : script.answer)
        good = good && GoodEntry(a);
    }
    break;
  default:
    return 0;
  }

  const Model after(ReadFile());
  if (!good) {
    Check(!result, "a bad name was written");
    Check(GetLastError() == ERROR_INVALID_NAME, "last error of a bad name");
    Check(after.text == before.text, "a refused write changed the file");
    return 0;
  }
  Check(result != FALSE, "a good write failed");
  CheckReads(after);

  auto in_named = [&](const Model &m, size_t line) {
    size_t s = m.SectionOf(line);
    return s != SIZE_MAX && SameName(m.sections[s].name, name);
  };
  switch (op) {
  case 'S':
    Check(Get(name, key, after.text.size()) == ReadForm(Trim(arg(3))),
          "set key does not read back");
    CheckOutside(before, after, name);
    break;
  case 'K': {
    Check(Get(name, key, 8) == "\x01", "removed key still there");
    auto removed = [&](const Model &m) {
      return m.Texts([&](size_t i) {
        return in_named(m, i) && m.lines[i].kind == MLine::Key &&
               SameName(m.lines[i].name, key);
      });
    };
    Check(removed(before) == removed(after), "other lines changed");
    break;
  }
  case 'R': {
    auto rest = [&](const Model &m) {
      return m.Texts([&](size_t i) { return in_named(m, i); });
    };
    Check(rest(before) == rest(after), "lines outside the section changed");
    Check(after.First(name) == nullptr, "removed section still there");
    break;
  }
  case 'W':
    CheckOutside(before, after, name);
    CheckEntriesRead(after, name, entries, {});
    break;
  case 'E':
    if (script.mode == 'f') {
      Check(after.text == before.text, "a refused edit wrote");
    } else if (script.answer.empty()) {
      // An empty answer removes the section, even one without keys.
      auto rest = [&](const Model &m) {
        return m.Texts([&](size_t i) { return in_named(m, i); });
      };
      Check(rest(before) == rest(after), "lines outside the section changed");
      Check(after.First(name) == nullptr, "emptied section still there");
    } else if (script.answer == script.given) {
      Check(after.text == before.text, "an edit without change wrote");
    } else {
      CheckOutside(before, after, name);
      CheckEntriesRead(after, name, script.answer, script.given);
    }
    break;
  default:
    break;
  }
  return 0;
}

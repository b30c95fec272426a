// Private profile files over POSIX files.
//
// Reading: the file is parsed once into a line table and kept in a cache keyed
// by path; every call stats the path and uses the cached table only while the
// file's identity (device, inode, size, modification and change time in
// nanoseconds) is unchanged and old enough to be trusted (see the cache), so
// a completed write of another process is seen at the next call.
//
// Writing: under an exclusive flock on NAME.lock beside the profile, the
// current file is read afresh (never from the cache), changed, written to
// the fixed temporary name
// ".NAME.tmp" in the same folder, flushed, renamed over the profile and the
// folder flushed. Only the lock holder ever touches the temporary file, so a
// fixed name is safe: a writer killed half-way leaves at most that one file,
// and the next writer removes it before making its own.
#include "profile.h"
#include "error.h"
#include "profile_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  return true;
}

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    c = AsciiLower(c);
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// ---------------------------------------------------------------------------
// Parsed file

enum class LineKind : unsigned char { Other, Comment, Section, Key };

struct Line {
  size_t begin;                  // first byte of the line
  size_t end;                    // end of its text, before the line end
  size_t next;                   // first byte of the following line
  size_t name_begin, name_end;   // section or key name, blanks trimmed
  size_t value_begin, value_end; // key value, blanks trimmed
  LineKind kind;
};

struct Section {
  size_t header;   // index of the "[name]" line
  size_t end;      // index past its last line
  size_t last_key; // index of its last key line, or of the header
};

struct Profile {
  std::string content;
  size_t body = 0; // where the lines start (past a byte-order mark)
  std::vector<Line> lines;
  std::vector<Section> sections;
  // Lower-case section name -> first section of that name.
  std::unordered_map<std::string, size_t> first_section;

  std::string_view Text(size_t b, size_t e) const {
    return std::string_view(content).substr(b, e - b);
  }
  std::string_view Name(const Line &l) const {
    return Text(l.name_begin, l.name_end);
  }
  bool SectionIs(const Section &s, std::string_view name) const {
    return EqualNoCase(Name(lines[s.header]), name);
  }

  const Section *FindSection(std::string_view name) const {
    auto it = first_section.find(LowerCopy(name));
    return it == first_section.end() ? nullptr : &sections[it->second];
  }
  // A key line a caller can name: a name with a NUL byte cannot be asked
  // for, so such a line is kept as it is, like any other line.
  bool Nameable(const Line &l) const {
    return l.kind == LineKind::Key &&
           Name(l).find('\0') == std::string_view::npos;
  }
  // Index of the first key line of the section with that name, or npos.
  // A long section gets an index on its first search, so that reading a
  // list key by key stays linear however long the list is.
  size_t FindKey(const Section &s, std::string_view key) const {
    if (s.end - s.header <= kIndexFrom) {
      for (size_t i = s.header + 1; i < s.end; ++i)
        if (lines[i].kind == LineKind::Key && EqualNoCase(Name(lines[i]), key))
          return i;
      return std::string::npos;
    }
    std::lock_guard<std::mutex> hold(index_mutex);
    auto [it, added] = key_index.try_emplace(&s - sections.data());
    if (added)
      for (size_t i = s.header + 1; i < s.end; ++i)
        if (lines[i].kind == LineKind::Key)
          it->second.emplace(LowerCopy(Name(lines[i])), i);
    auto found = it->second.find(LowerCopy(key));
    return found == it->second.end() ? std::string::npos : found->second;
  }
  static constexpr size_t kIndexFrom = 64;
  // Section number -> lower-case key name -> first key line of that name.
  mutable std::mutex index_mutex;
  mutable std::unordered_map<size_t, std::unordered_map<std::string, size_t>>
      key_index;
  // The value as a reader sees it: one pair of matching quotes removed, cut
  // at a NUL byte (the caller gets a C string).
  std::string_view Value(const Line &l) const {
    std::string_view v = Text(l.value_begin, l.value_end);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
        v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    size_t nul = v.find('\0');
    return nul == std::string_view::npos ? v : v.substr(0, nul);
  }
};

void ClassifyLine(const std::string &c, Line &l) {
  size_t s = l.begin;
  while (s < l.end && IsBlank(c[s]))
    ++s;
  l.kind = LineKind::Other;
  l.name_begin = l.name_end = l.value_begin = l.value_end = l.end;
  if (s == l.end)
    return;
  const char *base = c.data();
  if (c[s] == '[') {
    const void *close = std::memchr(base + s + 1, ']', l.end - s - 1);
    size_t ne = close ? static_cast<const char *>(close) - base : l.end;
    size_t nb = s + 1;
    while (nb < ne && IsBlank(c[nb]))
      ++nb;
    while (ne > nb && IsBlank(c[ne - 1]))
      --ne;
    l.kind = LineKind::Section;
    l.name_begin = nb;
    l.name_end = ne;
    return;
  }
  if (c[s] == ';') {
    l.kind = LineKind::Comment;
    return;
  }
  const void *eq = std::memchr(base + s, '=', l.end - s);
  if (!eq)
    return;
  size_t e = static_cast<const char *>(eq) - base;
  size_t ne = e;
  while (ne > s && IsBlank(c[ne - 1]))
    --ne;
  size_t vb = e + 1, ve = l.end;
  while (vb < ve && IsBlank(c[vb]))
    ++vb;
  while (ve > vb && IsBlank(c[ve - 1]))
    --ve;
  l.kind = LineKind::Key;
  l.name_begin = s;
  l.name_end = ne;
  l.value_begin = vb;
  l.value_end = ve;
}

std::shared_ptr<Profile> Parse(std::string content) {
  auto p = std::make_shared<Profile>();
  p->content = std::move(content);
  const std::string &c = p->content;
  const char *base = c.data();
  const size_t n = c.size();
  if (n >= 3 && c.compare(0, 3, "\xEF\xBB\xBF") == 0)
    p->body = 3;
  for (size_t pos = p->body; pos < n;) {
    // A line ends at LF, CR LF or a lone CR.
    const void *lf = std::memchr(base + pos, '\n', n - pos);
    size_t stop = lf ? static_cast<const char *>(lf) - base : n;
    const void *cr = std::memchr(base + pos, '\r', stop - pos);
    Line l;
    l.begin = pos;
    if (cr) {
      l.end = static_cast<const char *>(cr) - base;
      l.next = (l.end + 1 < n && c[l.end + 1] == '\n') ? l.end + 2 : l.end + 1;
    } else {
      l.end = stop;
      l.next = lf ? stop + 1 : n;
    }
    ClassifyLine(c, l);
    size_t index = p->lines.size();
    if (l.kind == LineKind::Section) {
      if (!p->sections.empty())
        p->sections.back().end = index;
      p->first_section.emplace(LowerCopy(p->Text(l.name_begin, l.name_end)),
                               p->sections.size());
      p->sections.push_back({index, index + 1, index});
    } else if (l.kind == LineKind::Key && !p->sections.empty()) {
      p->sections.back().last_key = index;
    }
    p->lines.push_back(l);
    pos = l.next;
  }
  if (!p->sections.empty())
    p->sections.back().end = p->lines.size();
  return p;
}

// ---------------------------------------------------------------------------
// Files

struct Identity {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
};

Identity IdentityOf(const struct stat &st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool SameTime(const timespec &a, const timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const Identity &a, const Identity &b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
         SameTime(a.mtime, b.mtime) && SameTime(a.ctime, b.ctime);
}

// Permission bits bind the superuser too: a profile without any write bit
// is read-only, as the read-only attribute of a file is for everyone.
bool MayAccess(const std::string &path, const struct stat &st, int mode) {
  if (geteuid() == 0)
    return (st.st_mode & (mode == W_OK ? 0222 : 0444)) != 0;
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  int Close() {
    int r = fd_ >= 0 ? close(fd_) : 0;
    fd_ = -1;
    return r;
  }

private:
  int fd_;
};

bool ReadAll(int fd, off_t hint, std::string &out) {
  out.clear();
  out.resize(hint > 0 ? static_cast<size_t>(hint) + 1 : 4096);
  size_t got = 0;
  for (;;) {
    if (got == out.size())
      out.resize(out.size() * 2);
    ssize_t r = read(fd, &out[got], out.size() - got);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0)
      return false;
    if (r == 0)
      break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return true;
}

bool WriteAll(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t r = write(fd, data.data() + done, data.size() - done);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0)
      return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The cache: the only state kept between calls.
//
// A file's identity (device, inode, size, times) can repeat while its text
// changes: two changes within one tick of the file system's time stamps get
// the same times, and a freed inode number comes back with the next file
// made. So an entry is trusted on its identity alone only when it is
// settled: its times lay more than one tick before the moment its text was
// read, so that any later change must carry later times. Until then every
// read reads the file again and compares the bytes, which costs a read but
// no parse.

struct CacheEntry {
  Identity id;
  std::shared_ptr<const Profile> profile;
  bool settled;
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, CacheEntry> entries;
};

Cache &TheCache() {
  static Cache cache;
  return cache;
}

// Pelmor uses two or three profile files; a bound keeps a stray caller from
// growing the cache without end.
constexpr size_t kMaxCachedFiles = 16;

// True with the profile when the entry for path is settled and the file's
// identity unchanged; otherwise known is what the entry holds (or null), to
// compare a fresh read with.
bool CacheLookup(const std::string &path, const Identity &id,
                 std::shared_ptr<const Profile> &known) {
  Cache &cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  auto it = cache.entries.find(path);
  if (it == cache.entries.end()) {
    known = nullptr;
    return false;
  }
  known = it->second.profile;
  return it->second.settled && it->second.id == id;
}

void CacheStore(const std::string &path, const Identity &id,
                std::shared_ptr<const Profile> profile, bool settled) {
  Cache &cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  if (cache.entries.size() >= kMaxCachedFiles && !cache.entries.count(path))
    cache.entries.clear();
  cache.entries[path] = {id, std::move(profile), settled};
}

void CacheForget(const std::string &path) {
  Cache &cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  cache.entries.erase(path);
}

long long Nanoseconds(const timespec &t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// How long after a change the file's times may still be given to another
// change, in nanoseconds; negative when that cannot be known.
//  - Network and user-space file systems take their times from another
//    machine's clock or another program: never known.
//  - Times in whole multiples of 10 ms (whole seconds on ext2 with small
//    inodes and on many network shares, two seconds on FAT, 10 ms on exFAT)
//    are a coarse file system: 2.1 s, FAT's tick and the kernel's.
//  - Finer times come from the kernel's clock, which moves at least every
//    10 ms: 0.1 s leaves ample room.
long long TimeTick(int fd, const struct stat &st) {
  struct statfs sfs;
  if (fstatfs(fd, &sfs) != 0)
    return -1;
  switch (static_cast<unsigned long>(sfs.f_type)) {
  case 0x6969:     // NFS
  case 0x517B:     // SMB
  case 0xFF534D42: // CIFS
  case 0xFE534D42: // SMB2
  case 0x65735546: // FUSE
  case 0x01021997: // 9P
  case 0x00C36400: // Ceph
  case 0x6B414653: // AFS
  case 0x5346414F: // OpenAFS
  case 0x73757245: // Coda
  case 0x564C:     // NCP
  case 0x7461636F: // OCFS2
  case 0x01161970: // GFS2
    return -1;
  default:
    break;
  }
  constexpr long kCoarse = 10000000; // 10 ms
  if (st.st_mtim.tv_nsec % kCoarse == 0 && st.st_ctim.tv_nsec % kCoarse == 0)
    return 2100000000LL;
  return 100000000LL;
}

// Whether a text read after the moment now, from a file with these times,
// can be trusted for as long as the times stay the same.
bool Settled(int fd, const struct stat &st, const timespec &now) {
  long long tick = TimeTick(fd, st);
  if (tick < 0)
    return false;
  long long latest = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  return latest + tick < Nanoseconds(now);
}

// The profile for reading; null when the file is missing, unreadable or not
// a regular file (all read as a missing file). The common case, a settled
// file that has not changed, costs one stat.
std::shared_ptr<const Profile> LoadForRead(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    CacheForget(path);
    return nullptr;
  }
  std::shared_ptr<const Profile> known;
  if (CacheLookup(path, IdentityOf(st), known))
    return known;
  // O_NONBLOCK: a FIFO swapped in after the stat must not hang the reader.
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !MayAccess(path, st, R_OK))
    return nullptr;
  // Taken before the read: a change after it carries later times, a change
  // before it is in the text read.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::string content;
  if (!ReadAll(fd.get(), st.st_size, content))
    return nullptr;
  std::shared_ptr<const Profile> profile =
      known && known->content == content ? known : Parse(std::move(content));
  // A file rewritten in place while being read is used but not remembered.
  struct stat after;
  if (fstat(fd.get(), &after) == 0 && IdentityOf(after) == IdentityOf(st))
    CacheStore(path, IdentityOf(st), profile, Settled(fd.get(), st, now));
  return profile;
}

// ---------------------------------------------------------------------------
// Paths

std::string ConfigFolder() {
  const char *xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as everywhere on the
  // desktop; it would also change meaning with the working directory, which
  // Pelmor changes.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
      const struct passwd *pw = getpwuid(geteuid());
      home = pw ? pw->pw_dir : "";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/pelmor";
}

// mkdir -p; every folder made here gets mode 0700 whatever the umask.
bool MakeFolders(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT)
    return false;
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 &&
      !MakeFolders(path.substr(0, slash)))
    return false;
  if (mkdir(path.c_str(), 0700) != 0)
    return errno == EEXIST;
  chmod(path.c_str(), 0700);
  return true;
}

// Words for a configuration folder that cannot be made. When a part of its
// path is a file, that part is named, and called XDG_CONFIG_HOME when it is.
std::string FolderProblem(const std::string &folder, int error) {
  if (error == ENOTDIR || error == EEXIST) {
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
      std::string part = folder.substr(0, end);
      struct stat st;
      if (stat(part.c_str(), &st) != 0)
        break;
      if (!S_ISDIR(st.st_mode)) {
        std::string xdg = std::getenv("XDG_CONFIG_HOME")
                              ? std::getenv("XDG_CONFIG_HOME")
                              : "";
        while (xdg.size() > 1 && xdg.back() == '/')
          xdg.pop_back();
        return part == xdg ? "XDG_CONFIG_HOME (" + part + ") is not a folder"
                           : part + " is not a folder";
      }
      if (end == std::string::npos)
        break;
    }
  }
  return "cannot make the configuration folder " + folder + ": " +
         std::strerror(error);
}

// ---------------------------------------------------------------------------
// Changes

// Builds the new file text out of untouched ranges of the old one (copied
// byte for byte, line ends included) and new lines, which end in LF.
class Builder {
public:
  explicit Builder(const Profile &p) : p_(p) {}
  // Old lines [from, to) as they were.
  void Keep(size_t from, size_t to) {
    if (from >= to)
      return;
    size_t b = p_.lines[from].begin, e = p_.lines[to - 1].next;
    EndLine();
    // A line ending in a lone CR followed by an empty LF line would read as
    // one CR LF line: the empty line would vanish. The CR line gets the LF.
    if (!out_.empty() && out_.back() == '\r' && p_.content[b] == '\n' &&
        out_.size() > p_.body)
      out_ += '\n';
    out_.append(p_.content, b, e - b);
  }
  void Add(std::string_view line) {
    EndLine();
    out_.append(line);
    out_ += '\n';
  }
  void Start() { out_.append(p_.content, 0, p_.body); }
  std::string Take() { return std::move(out_); }

private:
  // The old last line may lack a line end; it gets one before more text.
  void EndLine() {
    if (!out_.empty() && out_.back() != '\n' && out_.back() != '\r' &&
        out_.size() > p_.body)
      out_ += '\n';
  }

  const Profile &p_;
  std::string out_;
};

enum class Op { SetKey, RemoveKey, RemoveSection, ReplaceSection };

struct Change {
  Op op;
  std::string section;              // blanks trimmed
  std::string key;                  // blanks trimmed
  std::string value;                // as given
  std::vector<std::string> entries; // "key=value" lines, as given
  // An edit's ReplaceSection: for each entry, the old line that stands for
  // it as it is, or npos: the entry is written as given.
  std::vector<size_t> kept;
  // Set for an edit: asked for the new entries once the file is read.
  PROFILEEDITPROC edit = nullptr;
  LPARAM edit_param = 0;
};

bool IsRemoval(const Change &c) {
  return c.op == Op::RemoveKey || c.op == Op::RemoveSection;
}

std::string SectionHeader(const Change &c) { return "[" + c.section + "]"; }

// Old lines without the ones in drop (sorted), then nothing else.
std::string WithoutLines(const Profile &p, const std::vector<size_t> &drop) {
  Builder b(p);
  b.Start();
  size_t from = 0;
  for (size_t i : drop) {
    b.Keep(from, i);
    from = i + 1;
  }
  b.Keep(from, p.lines.size());
  return b.Take();
}

// The new file text for the change; returns false when nothing changes.
bool Apply(const Profile &p, const Change &c, std::string &out) {
  const size_t nlines = p.lines.size();
  if (c.op == Op::RemoveKey || c.op == Op::RemoveSection) {
    // Every section of that name, so that no later duplicate shows through.
    std::vector<size_t> drop;
    for (const Section &s : p.sections) {
      if (!p.SectionIs(s, c.section))
        continue;
      for (size_t i = s.header; i < s.end; ++i)
        if (c.op == Op::RemoveSection ||
            (p.lines[i].kind == LineKind::Key &&
             EqualNoCase(p.Name(p.lines[i]), c.key)))
          drop.push_back(i);
    }
    if (drop.empty())
      return false;
    out = WithoutLines(p, drop);
    return true;
  }

  Builder b(p);
  b.Start();
  const Section *s = p.FindSection(c.section);
  if (!s) {
    b.Keep(0, nlines);
    b.Add(SectionHeader(c));
    if (c.op == Op::SetKey)
      b.Add(c.key + "=" + c.value);
    for (const std::string &e : c.entries)
      b.Add(e);
    out = b.Take();
    return true;
  }

  if (c.op == Op::SetKey) {
    size_t k = p.FindKey(*s, c.key);
    if (k == std::string::npos) {
      b.Keep(0, s->last_key + 1);
      b.Add(c.key + "=" + c.value);
      b.Keep(s->last_key + 1, nlines);
    } else {
      const Line &l = p.lines[k];
      if (p.Text(l.value_begin, l.value_end) == c.value)
        return false;
      // The key keeps its spelling and the blanks around its '='.
      b.Keep(0, k);
      b.Add(std::string(p.Text(l.begin, l.value_begin)) + c.value);
      b.Keep(k + 1, nlines);
    }
    out = b.Take();
    return true;
  }

  if (c.edit) {
    // An edit's lines fill the places of the old key lines in turn; more
    // lines go after the last of them, fewer leave the rest out. Comments
    // and other lines stay where they are, so an answer that gives every
    // line back changes nothing.
    size_t last = s->header;
    for (size_t i = s->header + 1; i < s->end; ++i)
      if (p.Nameable(p.lines[i]))
        last = i;
    size_t e = 0;
    auto put = [&] {
      size_t old = c.kept[e];
      if (old == std::string::npos)
        b.Add(c.entries[e]);
      else
        b.Keep(old, old + 1);
      ++e;
    };
    const size_t n = c.entries.size();
    b.Keep(0, s->header + 1);
    if (last == s->header) // no key lines yet: right under the header
      while (e < n)
        put();
    for (size_t i = s->header + 1; i < s->end; ++i) {
      if (!p.Nameable(p.lines[i])) {
        b.Keep(i, i + 1);
        continue;
      }
      if (e < n)
        put();
      if (i == last)
        while (e < n)
          put();
    }
    b.Keep(s->end, nlines);
    out = b.Take();
    return out != p.content;
  }

  // ReplaceSection: the new keys take the place of the first old one;
  // comments and other lines of the section stay.
  size_t first_key = s->header + 1;
  while (first_key < s->end && !p.Nameable(p.lines[first_key]))
    ++first_key;
  if (first_key == s->end) // no keys yet: right under the header
    first_key = s->header + 1;
  b.Keep(0, first_key);
  for (const std::string &e : c.entries)
    b.Add(e);
  size_t from = first_key;
  for (size_t i = first_key; i < s->end; ++i) {
    if (!p.Nameable(p.lines[i]))
      continue;
    b.Keep(from, i);
    from = i + 1;
  }
  b.Keep(from, nlines);
  out = b.Take();
  return out != p.content;
}

bool HasLineEnd(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names that would read back as something else are refused: a ']' would end
// a section name early, and a key with '=' or a leading ';' or '[' would
// never be found again, so every write would add another copy.
const char *CheckSection(std::string_view name) {
  if (HasLineEnd(name) || name.find(']') != std::string_view::npos)
    return "invalid section name";
  return nullptr;
}

const char *CheckKey(std::string_view key) {
  if (HasLineEnd(key) || key.find('=') != std::string_view::npos ||
      (!key.empty() && (key.front() == ';' || key.front() == '[')))
    return "invalid key name";
  return nullptr;
}

const char *CheckEntries(const std::vector<std::string> &entries) {
  for (const std::string &e : entries) {
    size_t eq = e.find('=');
    if (eq == std::string::npos || HasLineEnd(e) ||
        CheckKey(TrimBlanks(std::string_view(e).substr(0, eq))))
      return "invalid key line";
  }
  return nullptr;
}

// Why a write failed: the last error, and words of the store's own where
// they say more than the number's words do.
struct Failure {
  DWORD code = 0;
  std::string words;
};

bool Fail(Failure &f, DWORD code, std::string words = std::string()) {
  f.code = code;
  f.words = std::move(words);
  return false;
}

bool FailErrno(Failure &f) {
  return Fail(f, errno ? static_cast<DWORD>(errno) : EIO);
}

void Complain(const std::string &path, const std::string &reason) {
  std::fprintf(stderr, "%s: cannot write profile %s: %s\n",
               program_invocation_short_name, path.c_str(), reason.c_str());
}

// Sets the last error and says why on standard error; returns FALSE.
BOOL Report(const std::string &path, const Failure &f) {
  std::string words = f.words;
  if (words.empty()) {
    char buffer[256];
    words = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, f.code, 0,
                          buffer, sizeof buffer, nullptr)
                ? buffer
                : "error " + std::to_string(f.code);
  }
  Complain(path, words);
  SetLastError(f.code);
  return FALSE;
}

// The edit's part, once the file is read: asks the procedure for the new
// key lines of the section and turns its answer into a ReplaceSection or a
// RemoveSection. False when the procedure wants no change.
bool AskEdit(const Profile &p, Change &c, Failure &f) {
  std::string keys;
  // What the procedure was given: each text with the lines that gave it, in
  // file order, and how many of them an answer line has taken.
  struct Lines {
    std::vector<size_t> lines;
    size_t taken = 0;
  };
  std::unordered_map<std::string, Lines> given;
  if (const Section *s = p.FindSection(c.section)) {
    for (size_t i = s->header + 1; i < s->end; ++i) {
      const Line &l = p.lines[i];
      if (!p.Nameable(l))
        continue;
      std::string entry = std::string(p.Name(l)) + "=";
      entry += p.Value(l);
      keys += entry;
      keys += '\0';
      given[std::move(entry)].lines.push_back(i);
    }
  }
  keys += '\0';
  std::string answer;
  if (!c.edit(keys.c_str(), &answer, c.edit_param))
    return false;

  for (const char *e = answer.c_str(), *end = e + answer.size(); e < end && *e;
       e += std::strlen(e) + 1)
    c.entries.emplace_back(e);
  if (const char *bad = CheckEntries(c.entries)) {
    Fail(f, ERROR_INVALID_NAME, bad);
    return false;
  }
  if (c.entries.empty()) {
    c.op = Op::RemoveSection;
    return true;
  }
  // A line given back unchanged keeps the file's bytes (its quotes, blanks
  // and spelling), so that it reads back exactly as it was given. Equal
  // lines are taken in file order, so that an answer that gives every line
  // back changes nothing.
  c.op = Op::ReplaceSection;
  for (const std::string &e : c.entries) {
    auto it = given.find(e);
    if (it == given.end() || it->second.taken == it->second.lines.size())
      c.kept.push_back(std::string::npos);
    else
      c.kept.push_back(it->second.lines[it->second.taken++]);
  }
  return true;
}

// The file a write replaces. A linked profile (a dotfile kept elsewhere) is
// changed where it lies: links, and links to links, are followed to their
// target, which is made when it does not exist yet, as a save through a
// dangling link makes the file it names. Anything but a regular file there
// is refused before a lock file is made beside it.
bool ResolveTarget(const std::string &path, std::string &target, Failure &f) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0)
      return errno == ENOENT ? true : FailErrno(f);
    if (S_ISDIR(st.st_mode))
      return Fail(f, EISDIR);
    if (!S_ISLNK(st.st_mode))
      return S_ISREG(st.st_mode) ? true : Fail(f, ERROR_NOT_REGULAR_FILE);
    if (hops == 40)
      return Fail(f, ELOOP);
    std::string link(PATH_MAX, '\0');
    ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n <= 0)
      return n < 0 ? FailErrno(f) : Fail(f, ENOENT);
    if (static_cast<size_t>(n) >= link.size())
      return Fail(f, ENAMETOOLONG);
    link.resize(static_cast<size_t>(n));
    size_t slash = target.find_last_of('/');
    if (link.front() != '/' && slash != std::string::npos)
      link.insert(0, target, 0, slash + 1);
    target = std::move(link);
  }
}

// The write protocol; on failure fills f and leaves the file as it was.
bool Commit(const std::string &path, Change &change, Failure &f) {
  std::string target;
  if (!ResolveTarget(path, target, f))
    return false;
  size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : target.substr(0, slash);
  std::string head =
      slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temp = head + "." + target.substr(head.size()) + ".tmp";

  struct stat dir_st;
  if (stat(folder.c_str(), &dir_st) != 0)
    return FailErrno(f);
  if (!MayAccess(folder, dir_st, W_OK))
    return Fail(f, EACCES);

  // The kernel drops the lock when the descriptor closes (lock's destructor)
  // or this process dies, so no stale lock can remain.
  std::string lock_path = target + ".lock";
  Fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lock.get() < 0 && errno == EACCES) {
    // Somebody else's lock file: reading is enough for flock.
    lock.Reset(open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.get() < 0)
      errno = EACCES;
  }
  if (lock.get() < 0)
    return FailErrno(f);
  while (flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR)
      return FailErrno(f);

  // Read afresh, never from the cache: a change built on stale text would
  // put back what other writers have changed since.
  std::shared_ptr<const Profile> old;
  bool exists = false;
  struct stat old_st {};
  {
    Fd in(open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() >= 0) {
      exists = true;
      if (fstat(in.get(), &old_st) != 0)
        return FailErrno(f);
      if (!S_ISREG(old_st.st_mode))
        return Fail(f,
                    S_ISDIR(old_st.st_mode) ? EISDIR : ERROR_NOT_REGULAR_FILE);
      if (!MayAccess(target, old_st, R_OK) || !MayAccess(target, old_st, W_OK))
        return Fail(f, EACCES);
      std::string content;
      if (!ReadAll(in.get(), old_st.st_size, content))
        return FailErrno(f);
      old = Parse(std::move(content));
    } else if (errno != ENOENT) {
      return FailErrno(f);
    }
  }
  if (!old)
    old = Parse(std::string());
  if (change.edit && !AskEdit(*old, change, f))
    return f.code == 0;
  if (!exists && IsRemoval(change))
    return true;

  std::string text;
  if (!Apply(*old, change, text) && exists)
    return true;

  if (unlink(temp.c_str()) != 0 && errno != ENOENT)
    return FailErrno(f);
  Fd out(open(temp.c_str(),
              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
              exists ? 0600 : 0666));
  if (out.get() < 0)
    return FailErrno(f);
  struct stat new_st;
  bool ok = true;
  if (exists) {
    // The replacement keeps the old file's owner (where allowed) and mode.
    if (old_st.st_uid != geteuid() || old_st.st_gid != getegid())
      (void)!fchown(out.get(), old_st.st_uid, old_st.st_gid);
    ok = fchmod(out.get(), old_st.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(out.get(), text) && fsync(out.get()) == 0 &&
       fstat(out.get(), &new_st) == 0;
  if (ok)
    ok = out.Close() == 0;
  if (ok)
    ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return FailErrno(f);
  }

  // The new file is in place; a failed flush of the folder is reported but
  // the write stands.
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || fsync(dir.get()) != 0)
    Complain(path, std::strerror(errno));

  struct stat now;
  if (stat(target.c_str(), &now) == 0 && now.st_ino == new_st.st_ino &&
      now.st_dev == new_st.st_dev)
    CacheStore(target, IdentityOf(now), Parse(std::move(text)), false);
  else
    CacheForget(target);
  return true;
}

BOOL Write(LPCSTR file, Change change) {
  std::string path = ProfileFilePath(file);
  Failure f;
  try {
    if (!file || !*file)
      return Report(path, {ERROR_INVALID_NAME, "no file name"});
    if (const char *bad = CheckSection(change.section))
      return Report(path, {ERROR_INVALID_NAME, bad});
    if (change.op == Op::SetKey || change.op == Op::RemoveKey)
      if (const char *bad = CheckKey(change.key))
        return Report(path, {ERROR_INVALID_NAME, bad});
    if (HasLineEnd(change.value))
      return Report(path, {ERROR_INVALID_NAME, "line break in value"});
    if (const char *bad = CheckEntries(change.entries))
      return Report(path, {ERROR_INVALID_NAME, bad});
    // Removing from a file that does not exist creates nothing.
    struct stat st;
    if (!change.edit && IsRemoval(change) && lstat(path.c_str(), &st) != 0 &&
        errno == ENOENT)
      return TRUE;
    if (!std::strchr(file, '/') && !MakeFolders(ConfigFolder())) {
      int error = errno;
      return Report(path, {static_cast<DWORD>(error),
                           FolderProblem(ConfigFolder(), error)});
    }
    if (Commit(path, change, f))
      return TRUE;
  } catch (const std::bad_alloc &) {
    Fail(f, ENOMEM);
  } catch (const std::exception &e) {
    Fail(f, EIO, e.what());
  }
  return Report(path, f);
}

} // namespace

std::string ProfileFilePath(LPCSTR lpszFile) {
  if (!lpszFile)
    return std::string();
  if (std::strchr(lpszFile, '/'))
    return lpszFile;
  return ConfigFolder() + "/" + lpszFile;
}

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszKey,
                            LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFile) {
  if (!lpszReturnBuffer || cbReturnBuffer <= 0)
    return 0;
  lpszReturnBuffer[0] = '\0';
  // Listing the sections or keys of a file (null section or key) is not
  // offered: nobody here needs it.
  if (!lpszSection || !lpszKey)
    return 0;
  try {
    std::shared_ptr<const Profile> profile;
    if (lpszFile && *lpszFile)
      profile = LoadForRead(ProfileFilePath(lpszFile));
    std::string_view text;
    bool found = false;
    if (profile) {
      if (const Section *s = profile->FindSection(TrimBlanks(lpszSection))) {
        size_t k = profile->FindKey(*s, TrimBlanks(lpszKey));
        if (k != std::string::npos) {
          text = profile->Value(profile->lines[k]);
          found = true;
        }
      }
    }
    if (!found) {
      text = lpszDefault ? lpszDefault : "";
      while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    }
    size_t n = text.size();
    size_t room = static_cast<size_t>(cbReturnBuffer) - 1;
    if (n > room) {
      // Cut before a UTF-8 character that would not fit whole; bytes that
      // are not valid UTF-8 are cut where they fall.
      n = room;
      size_t lead = n;
      while (lead > 0 && n - lead < 3 &&
             (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
      unsigned char c = static_cast<unsigned char>(text[lead]);
      size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (lead < n && c >= 0xC0 && lead + len > n)
        n = lead;
    }
    std::memcpy(lpszReturnBuffer, text.data(), n);
    lpszReturnBuffer[n] = '\0';
    return static_cast<int>(n);
  } catch (const std::exception &) {
    lpszReturnBuffer[0] = '\0';
    return 0;
  }
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszKey,
                               LPCSTR lpszString, LPCSTR lpszFile) {
  if (!lpszSection)
    return Report(ProfileFilePath(lpszFile),
                  {ERROR_INVALID_NAME, "no section name"});
  Change c;
  c.section = std::string(TrimBlanks(lpszSection));
  if (!lpszKey) {
    c.op = Op::RemoveSection;
  } else {
    c.key = std::string(TrimBlanks(lpszKey));
    if (lpszString) {
      c.op = Op::SetKey;
      c.value = lpszString;
    } else {
      c.op = Op::RemoveKey;
    }
  }
  return Write(lpszFile, std::move(c));
}

BOOL WritePrivateProfileSection(LPCSTR lpszSection, LPCSTR lpszKeys,
                                LPCSTR lpszFile) {
  if (!lpszSection)
    return Report(ProfileFilePath(lpszFile),
                  {ERROR_INVALID_NAME, "no section name"});
  Change c;
  c.section = std::string(TrimBlanks(lpszSection));
  if (!lpszKeys) {
    // No list at all: the section goes.
    c.op = Op::RemoveSection;
  } else {
    c.op = Op::ReplaceSection;
    for (const char *p = lpszKeys; *p; p += std::strlen(p) + 1)
      c.entries.emplace_back(p);
  }
  return Write(lpszFile, std::move(c));
}

BOOL EditPrivateProfileSection(LPCSTR lpszSection, PROFILEEDITPROC lpfnEdit,
                               LPARAM lParam, LPCSTR lpszFile) {
  if (!lpszSection)
    return Report(ProfileFilePath(lpszFile),
                  {ERROR_INVALID_NAME, "no section name"});
  if (!lpfnEdit)
    return Report(ProfileFilePath(lpszFile), {EINVAL, "no edit procedure"});
  Change c;
  c.op = Op::ReplaceSection;
  c.section = std::string(TrimBlanks(lpszSection));
  c.edit = lpfnEdit;
  c.edit_param = lParam;
  return Write(lpszFile, std::move(c));
}

void ProfileCacheDrop() {
  Cache &cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.mutex);
  cache.entries.clear();
}

// Small ELF files made for tests: just the headers a reader of the needed
// libraries looks at (ELF header, one loadable segment, a dynamic segment
// and its string table). They are never run.
#pragma once

#include "testenv.h"

#include <elf.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Only needed, is64 and bigEndian change the bytes when the file is dynamic; a static file
// (dynamic false) has a load segment and no dynamic segment or string table, so needed and
// strtabInside go unused.
struct ElfSpec {
  std::vector<std::string> needed;
  bool is64 = true;
  bool bigEndian = false;
  bool dynamic = true;      // false: linked statically
  bool strtabInside = true; // false: DT_STRTAB points past every segment
  std::size_t keep = 0;     // when not 0, the file is cut to this many bytes
};

// Writes integers of a chosen byte width in one byte order: 0x0102 with width 2 gives 01 02
// big-endian and 02 01 little-endian.
class ElfBytes {
public:
  explicit ElfBytes(bool big) : big_(big) {}
  void Put(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
      int shift = 8 * (big_ ? width - 1 - i : i);
      data_ += static_cast<char>((value >> shift) & 0xff);
    }
  }
  void Append(const std::string &bytes) { data_ += bytes; }
  std::string &Data() { return data_; }

private:
  bool big_;
  std::string data_;
};

// Layout: ELF header, program headers, dynamic entries, string table. With 64 bits and one needed
// library: dynoff = 64 + 2*56 = 176, dynsize = (1+3)*2*8 = 64, stroff = 240.
inline std::string MakeElf(const ElfSpec &spec) {
  const int word = spec.is64 ? 8 : 4;
  const std::uint64_t ehsize = spec.is64 ? 64 : 52;
  const std::uint64_t phentsize = spec.is64 ? 56 : 32;
  const std::uint64_t phnum = spec.dynamic ? 2 : 1;
  const std::uint64_t dynoff = ehsize + phnum * phentsize;
  // The 3 extra entries are DT_STRTAB, DT_STRSZ and DT_NULL, each a tag word and a value word.
  const std::uint64_t dynsize = (spec.needed.size() + 3) * 2 * word;
  const std::uint64_t stroff = dynoff + (spec.dynamic ? dynsize : 0);
  // Offset 0 is the empty string, so the first name sits at offset 1.
  std::string strtab(1, '\0');
  std::vector<std::uint64_t> names;
  for (const std::string &lib : spec.needed) {
    names.push_back(strtab.size());
    strtab += lib + '\0';
  }
  const std::uint64_t total = stroff + (spec.dynamic ? strtab.size() : 0);
  // Each virtual address is base plus the file offset, so a reader maps DT_STRTAB back to the file
  // through the load segment.
  const std::uint64_t base = 0x10000;

  ElfBytes out(spec.bigEndian);
  out.Append(std::string(ELFMAG, SELFMAG));
  out.Put(spec.is64 ? ELFCLASS64 : ELFCLASS32, 1);
  out.Put(spec.bigEndian ? ELFDATA2MSB : ELFDATA2LSB, 1);
  out.Put(EV_CURRENT, 1);
  // Magic, class, data and version fill 7 bytes; the rest of e_ident is zero.
  out.Append(std::string(EI_NIDENT - 7, '\0'));
  out.Put(ET_DYN, 2);
  out.Put(spec.is64 ? EM_X86_64 : EM_PPC, 2);
  out.Put(EV_CURRENT, 4);
  out.Put(0, word);      // entry
  out.Put(ehsize, word); // program headers
  out.Put(0, word);      // no section headers
  out.Put(0, 4);
  out.Put(ehsize, 2);
  out.Put(phentsize, 2);
  out.Put(phnum, 2);
  out.Put(0, 2);
  out.Put(0, 2);
  out.Put(0, 2);

  // The 64-bit program header puts p_flags right after p_type; the 32-bit one puts it after
  // p_memsz.
  auto segment = [&](std::uint32_t type, std::uint64_t offset,
                     std::uint64_t size) {
    if (spec.is64) {
      out.Put(type, 4);
      out.Put(PF_R, 4);
      out.Put(offset, 8);
      out.Put(base + offset, 8);
      out.Put(base + offset, 8);
      out.Put(size, 8);
      out.Put(size, 8);
      out.Put(8, 8);
    } else {
      out.Put(type, 4);
      out.Put(offset, 4);
      out.Put(base + offset, 4);
      out.Put(base + offset, 4);
      out.Put(size, 4);
      out.Put(size, 4);
      out.Put(PF_R, 4);
      out.Put(4, 4);
    }
  };
  // Spanning the whole file from offset 0 makes every address written below fall inside this
  // segment.
  segment(PT_LOAD, 0, total);
  if (spec.dynamic) {
    segment(PT_DYNAMIC, dynoff, dynsize);
    for (std::uint64_t name : names) {
      out.Put(DT_NEEDED, word);
      out.Put(name, word);
    }
    out.Put(DT_STRTAB, word);
    // 0x100000 past the file's end lies beyond the load segment.
    out.Put(base + (spec.strtabInside ? stroff : total + 0x100000), word);
    out.Put(DT_STRSZ, word);
    out.Put(strtab.size(), word);
    out.Put(DT_NULL, word);
    out.Put(0, word);
    out.Append(strtab);
  }
  std::string &data = out.Data();
  // A keep of 0, or one at least the file's size, leaves it whole.
  if (spec.keep && spec.keep < data.size())
    data.resize(spec.keep);
  return data;
}

// Writes the file with execute permission, as an installed program has.
inline void WriteElf(const std::string &path, const ElfSpec &spec) {
  WriteWholeFile(path, MakeElf(spec));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

// The desktop's programs for a document and the names programs are shown by,
// over a scratch desktop whose entries are the only ones the process sees.
#include "appinfo.h"
#include "appinfo_internal.h"
#include "scratchdesktop.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <locale.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Join(const std::vector<std::string> &list) {
  std::string text;
  for (const std::string &item : list)
    text += (text.empty() ? "" : ", ") +
            std::filesystem::path(item).filename().string();
  return "[" + text + "]";
}

// Three editors for plain text, one for C sources, one for PDF files. The
// user made the third editor the default for text and added the second and
// first, in that order, as recommended. This program is registered too.
class DocumentPrograms : public ::testing::Test {
protected:
  void SetUp() override {
    first = desktop.AddEntry("first.desktop", "First", "text/plain;", "first");
    second =
        desktop.AddEntry("second.desktop", "Second", "text/plain;", "second");
    third = desktop.AddEntry("third.desktop", "Third", "text/plain;", "third");
    csource =
        desktop.AddEntry("csource.desktop", "C Editor", "text/x-csrc;", "cc1");
    pdf = desktop.AddEntry("reader.desktop", "Reader", "application/pdf;",
                           "reader");
    // This program, by its path and by its name along PATH: never
    // offered, not even as the default.
    const std::string self = desktop.ThisProgram();
    desktop.AddEntry("self.desktop", "Self", "text/plain;application/pdf;",
                     self);
    desktop.AddEntry("selfbyname.desktop", "Self", "text/plain;",
                     std::filesystem::path(self).filename().string());
    desktop.SetMimeApps("[Default Applications]\ntext/plain=third.desktop\n"
                        "application/pdf=self.desktop\n"
                        "\n[Added Associations]\n"
                        "text/plain=second.desktop;selfbyname.desktop;"
                        "first.desktop;\n");
  }

  ScratchDesktop desktop;
  std::string first, second, third, csource, pdf;
};

TEST_F(DocumentPrograms, DefaultThenRecommendedThenOthersEachOnce) {
  const std::string pdfBytes = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n";
  struct Case {
    const char *what;
    std::string document;
    std::vector<std::string> expected;
  } cases[] = {
      // The default is also recommended and registered: it comes once.
      {"text by its extension",
       desktop.Document("notes.txt", "hello\n"),
       {third, second, first}},
      // A C source is text too: its own editor, then the text editors in
      // the desktop's order for text (added ones first).
      {"subtype after its own programs",
       desktop.Document("main.c", "int main(void) { return 0; }\n"),
       {csource, second, first, third}},
      {"no extension, typed by its content",
       desktop.Document("statement", pdfBytes),
       {pdf}},
      {"no extension, text content",
       desktop.Document("memo", "call Bob\n"),
       {third, second, first}},
      {"missing document, typed by its name",
       (desktop.root() / "docs/gone.pdf"),
       {pdf}},
      {"a type no program is registered for",
       desktop.Document("blob.pelmorunknown",
                        std::string("\x00\x01\x02\x03\xff\xfe", 6)),
       {}},
      {"no document", "", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Join(GetDocumentPrograms(c.document.c_str())), Join(c.expected))
        << c.what;
  EXPECT_TRUE(GetDocumentPrograms(nullptr).empty());
}

TEST_F(DocumentPrograms, EntriesAreGivenByFullPath) {
  const std::vector<std::string> programs =
      GetDocumentPrograms(desktop.Document("notes.txt", "hello\n").c_str());
  ASSERT_EQ(programs.size(), 3u);
  for (const std::string &program : programs)
    EXPECT_TRUE(std::filesystem::path(program).is_absolute() &&
                std::filesystem::exists(program))
        << program;
}

// GIO is loaded by the first lookup, not with the program. A lookup made
// beside the start, in a locale of its own as the start makes it, answers
// the first lookup of the same document, once; any other lookup, and any
// lookup once the kept answer is dropped, reads afresh. A document without
// an extension shows which: its content decides its programs.
TEST_F(DocumentPrograms, GioIsLoadedByTheFirstLookup) {
  const std::string pdfBytes = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n";
  const std::string memo = desktop.Document("memo", "call Bob\n");
  const std::string text = Join({third, second, first});
  EXPECT_EQ(dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr)
      << "loaded with the program";
  auto prefetch = [](const std::string &document) {
    std::thread early([&] {
      locale_t own = newlocale(LC_ALL_MASK, "C", nullptr);
      ASSERT_NE(own, nullptr);
      uselocale(own);
      PrefetchDocumentPrograms(document.c_str());
      uselocale(LC_GLOBAL_LOCALE);
      freelocale(own);
    });
    early.join();
  };
  prefetch(memo);
  void *gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(gio, nullptr);
  if (gio)
    dlclose(gio);

  desktop.Document("memo", pdfBytes);
  EXPECT_EQ(Join(GetDocumentPrograms(
                desktop.Document("main.c", "int main(void);\n").c_str())),
            Join({csource, second, first, third}))
      << "another document";
  EXPECT_EQ(Join(GetDocumentPrograms(memo.c_str())), text) << "kept answer";
  EXPECT_EQ(Join(GetDocumentPrograms(memo.c_str())), Join({pdf}))
      << "taken once";

  prefetch(memo);
  desktop.Document("memo", "call Bob\n");
  DropEarlyLookups();
  EXPECT_EQ(Join(GetDocumentPrograms(memo.c_str())), text) << "dropped";
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

class DisplayNames : public ::testing::Test {
protected:
  ScratchDesktop desktop;
};

TEST_F(DisplayNames, EntriesByNameProgramsByFileName) {
  const std::string notes =
      desktop.AddEntry("org.example.Notes.desktop", "Notes", "", "notes",
                       "Name[de]=Notizen\nName[fr]=\xc3\x89"
                       "ditions\n");
  const std::string nameless =
      desktop.AddEntry("nameless.desktop", "", "", "nameless");
  // GIO refuses an entry whose program is missing; its name still shows.
  const std::string uninstalled = desktop.root() / "uninstalled.desktop";
  WriteWholeFile(uninstalled, "[Desktop Entry]\nType=Application\n"
                              "Name=Gone Editor\nExec=/nonexistent/edit\n");
  std::filesystem::create_directories(desktop.root() / "My Tools");
  const std::string blanks = desktop.root() / "My Tools/edit --wait";
  WriteWholeFile(blanks, "#!/bin/sh\n");
  const std::string executable = desktop.root() / "bin/notes";

  struct Case {
    const char *language;
    std::string program;
    std::string name;
  } cases[] = {
      {"de", notes, "Notizen"},
      {"fr", notes,
       "\xc3\x89"
       "ditions"},
      {"pt_BR:pt", notes, "Notes"}, // no translation: the plain Name
      {"de", nameless, "nameless.desktop"},
      {"de", uninstalled, "Gone Editor"},
      {"de", "/nowhere/viewer.desktop", "viewer.desktop"},
      {"de", executable, "notes"},
      {"de", "/nowhere/editor", "editor"},
      {"de", "editor", "editor"},
      // An existing file is named whole, blanks and all.
      {"de", blanks, "edit --wait"},
      {"de", "mousepad --disable-server", "mousepad --disable-server"},
      {"de", "/usr/bin/mousepad  --disable-server",
       "mousepad --disable-server"},
      {"de", "'/opt/My Editor/edit' --title \"a b\" %f",
       "edit --title 'a b' %f"},
      {"de", "edit 'unbalanced", "edit 'unbalanced"},
      {"de", "", ""},
  };
  for (const Case &c : cases) {
    setenv("LANGUAGE", c.language, 1);
    char sz[256] = "unchanged";
    EXPECT_EQ(GetProgramDisplayName(c.program.c_str(), sz, sizeof sz),
              c.name.size())
        << c.program;
    EXPECT_EQ(sz, c.name) << c.program << " in " << c.language;
  }
}

TEST_F(DisplayNames, CutNeverSplitsACharacter) {
  setenv("LANGUAGE", "fr", 1);
  const std::string entry = desktop.AddEntry("e.desktop", "E", "", "e",
                                             "Name[fr]=\xc3\x89"
                                             "diteur\n"); // "Éditeur"
  struct Case {
    UINT cch;
    std::string name;
  } cases[] = {
      {1, ""},
      {2, ""}, // one byte of a two-byte character: nothing
      {3, "\xc3\x89"},
      {4, "\xc3\x89"
          "d"},
      {9, "\xc3\x89"
          "diteur"},
      {100, "\xc3\x89"
            "diteur"},
  };
  for (const Case &c : cases) {
    char sz[100];
    std::fill(std::begin(sz), std::end(sz), 'x');
    EXPECT_EQ(GetProgramDisplayName(entry.c_str(), sz, c.cch), c.name.size())
        << "cch " << c.cch;
    EXPECT_EQ(std::string(sz), c.name) << "cch " << c.cch;
  }
  char sz[4] = "abc";
  EXPECT_EQ(GetProgramDisplayName(entry.c_str(), sz, 0), 0u);
  EXPECT_STREQ(sz, "abc"); // no room even for the terminator
  EXPECT_EQ(GetProgramDisplayName(entry.c_str(), nullptr, 10), 0u);
  EXPECT_EQ(GetProgramDisplayName(nullptr, sz, sizeof sz), 0u);
  EXPECT_STREQ(sz, "");
}

} // namespace

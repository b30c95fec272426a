// What the desktop's programs and the program chooser share inside the layer.
#pragma once

#include <string>
#include <sys/types.h>

typedef struct _GAppInfo GAppInfo;

// Loads GIO and looks up the programs for the document (none when it is
// empty), which reads the desktop's program index and MIME database. The
// answer is kept for the first GetDocumentPrograms of the same document.
// Safe on any thread.
void PrefetchDocumentPrograms(const char *document);
// Forgets a kept answer, once the start is over.
void DropEarlyLookups();

// The running program, to keep it out of the programs offered for a
// document: Pelmor registers itself for text, and offering itself would
// only open another of its own windows.
class ThisProgram {
public:
  ThisProgram();
  // Whether the application's Exec program is this process's executable
  // (the same file, however it is reached).
  bool Starts(GAppInfo *app) const;

private:
  std::string name_; // the executable's file name; empty when unknown
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

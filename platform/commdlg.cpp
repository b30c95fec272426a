// The open-file dialog is Qt's own (non-native) QFileDialog, so that it looks
// and behaves the same on every desktop and tests can drive it. The filter
// pairs are applied by a proxy model, because the old platform's patterns
// mean more here than Qt's name filters do: letter case is ignored, "*.*"
// takes names without a dot, and a program is also an executable file or a
// desktop entry.
#include "commdlg.h"

#include "commdlg_internal.h"
#include "wnd.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One pattern list of a filter pair, ready for matching.
struct PatternList {
  std::vector<std::u32string> patterns; // case-folded
  bool bPrograms = false; // has *.exe or *.com: executables count too
  bool bDesktop = false;  // has *.pif: desktop entries count too
};

std::u32string Folded(const QString &s) {
  return s.toCaseFolded().toStdU32String();
}

PatternList ParsePatterns(const QString &text) {
  PatternList list;
  const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
  for (const QString &part : parts) {
    QString pattern = part.trimmed();
    if (pattern.isEmpty())
      continue;
    std::u32string folded = Folded(pattern);
    if (folded == U"*.exe" || folded == U"*.com")
      list.bPrograms = true;
    if (folded == U"*.pif")
      list.bDesktop = true;
    list.patterns.push_back(std::move(folded));
  }
  return list;
}

// '*' matches any run of characters, '?' any one character.
bool Glob(const std::u32string &pat, const std::u32string &name) {
  std::size_t p = 0, n = 0, star = std::u32string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == U'?' || pat[p] == name[n])) {
      p++;
      n++;
    } else if (p < pat.size() && pat[p] == U'*') {
      star = p++;
      mark = n;
    } else if (star != std::u32string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == U'*')
    p++;
  return p == pat.size();
}

// The old platform let an extension part of ".*" also match no extension at
// all, so "*.*" takes every name, and a pattern ending in '.' match a name
// without a dot.
bool PatternMatches(const std::u32string &pat, const std::u32string &name) {
  if (Glob(pat, name))
    return true;
  const bool bHasDot = name.find(U'.') != std::u32string::npos;
  if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, U".*") == 0)
    return !bHasDot && Glob(pat.substr(0, pat.size() - 2), name);
  if (!pat.empty() && pat.back() == U'.')
    return !bHasDot && Glob(pat.substr(0, pat.size() - 1), name);
  return false;
}

bool IsExecutableFile(const QByteArray &path) {
  struct stat st;
  return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.constData(), X_OK) == 0;
}

bool Admits(const PatternList &list, const QString &name,
            const QByteArray &path) {
  const std::u32string folded = Folded(name);
  for (const std::u32string &pat : list.patterns)
    if (PatternMatches(pat, folded))
      return true;
  if (list.bDesktop &&
      name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
    return true;
  return list.bPrograms && IsExecutableFile(path);
}

struct FilterPair {
  QString description;
  QString patterns;
};

// Reads description/pattern-list pairs up to the empty string that closes
// them. A description without its pattern list is dropped.
std::vector<FilterPair> ParseFilter(LPCSTR lpstrFilter) {
  std::vector<FilterPair> pairs;
  if (!lpstrFilter)
    return pairs;
  const char *p = lpstrFilter;
  while (*p) {
    const char *pPatterns = p + std::strlen(p) + 1;
    if (!*pPatterns)
      break;
    pairs.push_back(
        {QString::fromUtf8(p).simplified(), QString::fromUtf8(pPatterns)});
    p = pPatterns + std::strlen(pPatterns) + 1;
  }
  return pairs;
}

// Shows the rows of the file system model that the selected pair admits;
// folders always. Every row shown is enabled, whatever Qt's own name filter
// thinks of it.
class FilterProxy : public QSortFilterProxyModel {
public:
  FilterProxy(std::vector<PatternList> lists, int current)
      : lists_(std::move(lists)), current_(current) {}

  void SetCurrent(int index) {
    if (index < 0 || index >= static_cast<int>(lists_.size()) ||
        index == current_)
      return;
    current_ = index;
    invalidateFilter();
  }
  int Current() const { return current_; }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    return index.isValid() ? f | Qt::ItemIsEnabled : f;
  }

  // The file system model sorts folders first; keep its order.
  void sort(int column, Qt::SortOrder order) override {
    if (sourceModel())
      sourceModel()->sort(column, order);
  }

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    auto *fs = qobject_cast<QFileSystemModel *>(sourceModel());
    if (!fs || current_ < 0)
      return true;
    QModelIndex index = fs->index(row, 0, parent);
    if (!index.isValid() || fs->isDir(index))
      return true;
    return Admits(lists_[current_], fs->fileName(index),
                  QFile::encodeName(fs->filePath(index)));
  }

private:
  std::vector<PatternList> lists_;
  int current_;
};

// The bytes of an existing file's path whose name is not UTF-8: Qt shows
// such a name with replacement characters, so the dialog's text names no
// file. The folder is searched for the one entry that reads as that text.
QByteArray RawPath(const QString &file) {
  const QFileInfo fi(file);
  const QByteArray folder = QFile::encodeName(fi.absolutePath());
  DIR *dir = opendir(folder.constData());
  if (!dir)
    return {};
  QByteArray match;
  int count = 0;
  while (dirent *entry = readdir(dir))
    if (QFile::decodeName(entry->d_name) == fi.fileName()) {
      match = entry->d_name;
      count++;
    }
  closedir(dir);
  if (count != 1)
    return {}; // two names read alike: no way to tell which was meant
  return folder.endsWith('/') ? folder + match : folder + '/' + match;
}

// The dialog, taking also files whose names are not UTF-8.
class OpenDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;
  QByteArray rawChoice; // set when the choice needed RawPath

protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (fileMode() == ExistingFile && files.size() == 1 &&
        !QFileInfo::exists(files.first())) {
      rawChoice = RawPath(files.first());
      if (!rawChoice.isEmpty()) {
        done(Accepted);
        return;
      }
    }
    QFileDialog::accept(); // warns of a missing file itself
  }

  // Qt opens the dialog at a size of its own, whatever its columns need:
  // the columns are widened to what they show, and the dialog to them.
  void showEvent(QShowEvent *event) override {
    QFileDialog::showEvent(event);
    if (!sized_) {
      sized_ = true;
      SizeToColumns();
    }
  }

private:
  void SizeToColumns() {
    auto *tree = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree)
      return;
    QHeaderView *header = tree->header();
    const QFontMetrics fm(tree->font());
    const int pad = 3 * fm.averageCharWidth(); // the cell's margins
    const QString date = QLocale::system().toString(
        QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)),
        QLocale::ShortFormat);
    // Name (with its icon), size, type, date modified.
    const int need[] = {
        32 * fm.averageCharWidth() + tree->iconSize().width(),
        fm.horizontalAdvance(QStringLiteral("1023.9 KiB")),
        26 * fm.averageCharWidth(),
        fm.horizontalAdvance(date),
    };
    int total = 0;
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i))
        continue;
      if (i < static_cast<int>(std::size(need)))
        header->resizeSection(i,
                              std::max({header->sectionSize(i), need[i] + pad,
                                        header->sectionSizeHint(i)}));
      total += header->sectionSize(i);
    }
    const int room = tree->width() - 2 * tree->frameWidth() -
                     tree->verticalScrollBar()->sizeHint().width();
    if (room >= total)
      return;
    int width = this->width() + total - room;
    if (QScreen *s = screen())
      width = std::min(width, s->availableGeometry().width());
    resize(width, height());
  }

  bool sized_ = false;
};

QString WorkingDirectory() {
  std::vector<char> buf(MAX_PATH_BUF);
  if (!getcwd(buf.data(), buf.size()))
    return QDir::rootPath();
  return QFile::decodeName(buf.data());
}

// Copies at most size - 1 bytes and a terminator, never ending inside a
// UTF-8 character.
void CopyCut(const QByteArray &text, char *out, DWORD size) {
  if (!out || size == 0)
    return;
  std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  if (n < static_cast<std::size_t>(text.size()))
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      n--;
  std::memcpy(out, text.constData(), n);
  out[n] = '\0';
}

} // namespace

BOOL GetOpenFileName(LPOPENFILENAME lpofn) {
  QWidget *owner = lpofn ? ParentWidget(lpofn->hwndOwner) : nullptr;
  return GetOpenFileNameOver(lpofn, owner ? owner->window() : nullptr);
}

BOOL GetOpenFileNameOver(LPOPENFILENAME lpofn, QWidget *parent) {
  if (!lpofn || !lpofn->lpstrFile || lpofn->nMaxFile == 0)
    return FALSE;

  const std::vector<FilterPair> pairs = ParseFilter(lpofn->lpstrFilter);
  std::vector<PatternList> lists;
  QStringList names;
  for (const FilterPair &pair : pairs) {
    lists.push_back(ParsePatterns(pair.patterns));
    // The type box shows what the pair is, not its patterns, which here
    // admit more than they say (executables, desktop entries). The proxy
    // alone filters, so Qt's reading of this text as patterns matters not.
    names << pair.description;
  }
  int current = 0;
  if (lpofn->nFilterIndex >= 1 && lpofn->nFilterIndex <= pairs.size())
    current = static_cast<int>(lpofn->nFilterIndex) - 1;
  if (pairs.empty())
    current = -1;

  OpenDialog dlg(parent);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  // Choosing a file to open is no occasion to rename or delete files.
  dlg.setOption(QFileDialog::ReadOnly);
  auto *proxy = new FilterProxy(lists, current);
  dlg.setProxyModel(proxy); // the dialog owns it
  if (auto *fs = qobject_cast<QFileSystemModel *>(proxy->sourceModel()))
    fs->setNameFilterDisables(true); // the proxy alone hides files
  if (lpofn->lpstrTitle)
    dlg.setWindowTitle(DisplayText(lpofn->lpstrTitle));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode((lpofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  if (!names.isEmpty()) {
    dlg.setNameFilters(names);
    // The file type box lists the pairs in order, so its index is the pair's
    // whichever way the selection changes. Should a later Qt rename the box,
    // the user's choices still arrive by text (which the dialog simplifies).
    if (auto *types = dlg.findChild<QComboBox *>("fileTypeCombo"))
      QObject::connect(types, &QComboBox::currentIndexChanged, proxy,
                       [proxy](int i) { proxy->SetCurrent(i); });
    else
      QObject::connect(&dlg, &QFileDialog::filterSelected, proxy,
                       [proxy, &dlg](const QString &text) {
                         proxy->SetCurrent(dlg.nameFilters().indexOf(text));
                       });
    dlg.selectNameFilter(dlg.nameFilters().value(current));
  }

  const QString dir =
      (lpofn->lpstrInitialDir && *lpofn->lpstrInitialDir)
          ? QDir(WorkingDirectory())
                .absoluteFilePath(QFile::decodeName(lpofn->lpstrInitialDir))
          : WorkingDirectory();
  dlg.setDirectory(dir);
  if (*lpofn->lpstrFile) {
    // A name with a folder that exists opens the dialog there; otherwise the
    // name alone goes into the file name box.
    QFileInfo initial(QDir(dir), QFile::decodeName(lpofn->lpstrFile));
    if (QFileInfo(initial.absolutePath()).isDir())
      dlg.selectFile(initial.absoluteFilePath());
    else
      dlg.selectFile(initial.fileName());
  }

  if (dlg.exec() != QDialog::Accepted)
    return FALSE;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty())
    return FALSE;
  const QByteArray path =
      !dlg.rawChoice.isEmpty()
          ? dlg.rawChoice
          : QFile::encodeName(QDir::cleanPath(files.first()));

  struct stat st;
  if ((lpofn->Flags & OFN_FILEMUSTEXIST) &&
      (stat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fprintf(stderr, "pelmor: cannot open the chosen file %s\n",
                 path.constData());
    return FALSE;
  }
  if (static_cast<std::size_t>(path.size()) >= lpofn->nMaxFile) {
    std::fprintf(stderr,
                 "pelmor: the chosen path is too long (%lld bytes, at most "
                 "%lu): %s\n",
                 static_cast<long long>(path.size()),
                 static_cast<unsigned long>(lpofn->nMaxFile) - 1,
                 path.constData());
    return FALSE;
  }

  std::memcpy(lpofn->lpstrFile, path.constData(), path.size());
  lpofn->lpstrFile[path.size()] = '\0';
  const int iName = path.lastIndexOf('/') + 1;
  const QByteArray name = path.mid(iName);
  lpofn->nFileOffset = static_cast<WORD>(iName);
  const int iDot = name.lastIndexOf('.');
  if (iDot < 0)
    lpofn->nFileExtension = static_cast<WORD>(path.size());
  else if (iDot == name.size() - 1)
    lpofn->nFileExtension = 0;
  else
    lpofn->nFileExtension = static_cast<WORD>(iName + iDot + 1);
  if (lpofn->lpstrFileTitle)
    CopyCut(name, lpofn->lpstrFileTitle, lpofn->nMaxFileTitle);
  if (proxy->Current() >= 0)
    lpofn->nFilterIndex = static_cast<DWORD>(proxy->Current() + 1);

  if (!(lpofn->Flags & OFN_NOCHANGEDIR)) {
    // The chosen file's folder stays current, as the dialog leaves it. A
    // folder we cannot enter changes nothing, silently.
    QByteArray folder = path.left(iName > 1 ? iName - 1 : 1);
    [[maybe_unused]] const int changed = chdir(folder.constData());
  }
  return TRUE;
}

BOOL FilterPatternsAdmit(LPCSTR lpszPatterns, LPCSTR lpszPath) {
  if (!lpszPatterns || !lpszPath)
    return FALSE;
  const QByteArray path(lpszPath);
  const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
  return Admits(ParsePatterns(QString::fromUtf8(lpszPatterns)),
                QFile::decodeName(name), path)
             ? TRUE
             : FALSE;
}

short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf) {
  if (!lpszFile)
    return -1;
  const char *pSlash = std::strrchr(lpszFile, '/');
  const char *pName = pSlash ? pSlash + 1 : lpszFile;
  if (!*pName || std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0)
    return -1;
  const std::size_t cbNeed = std::strlen(pName) + 1;
  if (!lpszTitle || cbNeed > cbBuf)
    return static_cast<short>(std::min<std::size_t>(cbNeed, 0x7FFF));
  std::memcpy(lpszTitle, pName, cbNeed);
  return 0;
}

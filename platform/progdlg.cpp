// The program chooser: a modal Qt dialog listing the applications the
// desktop shows in its menus, those registered for the document's type
// first, filtered by what the user types.
#include "progdlg.h"

// GIO comes before Qt: its D-Bus headers use "signals" as a member name,
// which Qt's keyword macro would rewrite.
#include "gioload.h"

#include "appinfo.h"
#include "appinfo_internal.h"
#include "commdlg_internal.h"
#include "extracticon_internal.h"
#include "iconobj.h"
#include "icons.h"
#include "window.h"
#include "wnd.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Icons are drawn smaller than the system's 32 pixels, so that a screenful
// of names fits, and large enough to tell them apart.
constexpr int kIconSide = 24;

struct Program {
  std::string path; // the desktop entry's full path
  QString name;     // its Name in the user's language
  QString executable;
  QString id; // the desktop file id, "org.example.Notes.desktop"
};

Program ProgramOf(GAppInfo *app, const char *path) {
  const char *exec = g_app_info_get_executable(app);
  const char *id = g_app_info_get_id(app);
  return {path, QString::fromUtf8(g_app_info_get_name(app)),
          QString::fromUtf8(exec ? exec : ""), QString::fromUtf8(id ? id : "")};
}

// The registered programs that the desktop knows, in their order, then every
// other application the desktop shows, by name; never this program. A
// registered program is listed even where the desktop keeps it out of its menus
// (NoDisplay): an "Open With" list offers it too.
std::vector<Program> ListedPrograms(LPCSTR lpszDocument) {
  const ThisProgram self;
  std::map<std::string, Program> shown;
  GList *all = g_app_info_get_all();
  for (GList *item = all; item; item = item->next) {
    auto *app = G_APP_INFO(item->data);
    if (!G_IS_DESKTOP_APP_INFO(app) || !g_app_info_should_show(app) ||
        self.Starts(app))
      continue;
    const char *path = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app));
    if (path && *path)
      shown.emplace(path, ProgramOf(app, path));
  }
  g_list_free_full(all, g_object_unref);

  std::vector<Program> programs;
  if (lpszDocument && *lpszDocument) {
    for (const std::string &path : GetDocumentPrograms(lpszDocument)) {
      auto found = shown.find(path);
      if (found != shown.end()) {
        programs.push_back(std::move(found->second));
        shown.erase(found);
      } else if (GDesktopAppInfo *app =
                     g_desktop_app_info_new_from_filename(path.c_str())) {
        programs.push_back(ProgramOf(G_APP_INFO(app), path.c_str()));
        g_object_unref(app);
      }
    }
  }

  const std::size_t registered = programs.size();
  for (auto &[path, program] : shown)
    programs.push_back(std::move(program));
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::stable_sort(programs.begin() + registered, programs.end(),
                   [&](const Program &a, const Program &b) {
                     return collator.compare(a.name, b.name) < 0;
                   });
  return programs;
}

// An entry of the list. Its icon is read when the list first draws the
// entry: reading every application's icon before the dialog shows would
// make it open slowly on a desktop with hundreds of them.
class ProgramItem : public QListWidgetItem {
public:
  explicit ProgramItem(Program program)
      : QListWidgetItem(program.name), program_(std::move(program)) {
    setToolTip(QFile::decodeName(program_.path.c_str()));
  }

  const Program &program() const { return program_; }

  bool Matches(const QString &text) const {
    return program_.name.contains(text, Qt::CaseInsensitive) ||
           program_.executable.contains(text, Qt::CaseInsensitive) ||
           program_.id.contains(text, Qt::CaseInsensitive);
  }

  QVariant data(int role) const override {
    if (role != Qt::DecorationRole)
      return QListWidgetItem::data(role);
    if (icon_.isNull())
      icon_ = LoadIcon();
    return icon_;
  }

private:
  // The icon the entry names, also for a program that runs in a terminal.
  // An entry without one gets an empty picture of the same size, so that
  // every name starts at the same place.
  QIcon LoadIcon() const {
    QPixmap pixmap;
    HICON icon = ExtractDesktopEntryIcon(program_.path.c_str());
    if (const QPixmap *picture = IconPixmap(icon))
      pixmap = *picture;
    DestroyIcon(icon);
    if (pixmap.isNull()) {
      pixmap = QPixmap(kIconSide, kIconSide);
      pixmap.fill(Qt::transparent);
    }
    return QIcon(pixmap);
  }

  Program program_;
  mutable QIcon icon_;
};

// What "Other File…" starts from: the program text when it names a file;
// otherwise its program, found along $PATH as a start would find it.
QByteArray OtherFileStart(const char *text) {
  struct stat st;
  if (!text || !*text || stat(text, &st) == 0)
    return text ? text : "";
  QByteArray start = text;
  gchar **argv = nullptr;
  if (g_shell_parse_argv(text, nullptr, &argv, nullptr)) {
    start = argv[0];
    if (!std::strchr(argv[0], '/'))
      if (gchar *found = g_find_program_in_path(argv[0])) {
        start = found;
        g_free(found);
      }
    g_strfreev(argv);
  }
  return start;
}

class ChooserDialog : public QDialog {
public:
  ChooserDialog(const CHOOSEPROGRAM &cp, QWidget *parent)
      : QDialog(parent), cp_(cp) {
    setWindowTitle(cp.lpstrTitle ? DisplayText(cp.lpstrTitle)
                                 : QStringLiteral("Select Program"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName("filter");
    filter_->setPlaceholderText(QStringLiteral("Type to find a program"));
    filter_->setClearButtonEnabled(true);
    filter_->installEventFilter(this);
    list_ = new QListWidget(this);
    list_->setObjectName("programs");
    list_->setIconSize(QSize(kIconSide, kIconSide));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    other_ = buttons->addButton(QStringLiteral("Other File\u2026"),
                                QDialogButtonBox::ActionRole);
    other_->setObjectName("otherFile");
    other_->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 56, fm.height() * 26);

    for (Program &program : ListedPrograms(cp.lpstrDocument))
      list_->addItem(new ProgramItem(std::move(program)));

    connect(filter_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(list_, &QListWidget::currentItemChanged, this,
            [this] { UpdateOk(); });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) {
              list_->setCurrentItem(item);
              accept();
            });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(other_, &QPushButton::clicked, this, [this] { OtherFile(); });
    ApplyFilter();
    filter_->setFocus(Qt::OtherFocusReason);
  }

  const QByteArray &choice() const { return choice_; }
  void FocusFilter() { filter_->setFocus(Qt::OtherFocusReason); }

  void accept() override {
    auto *item = static_cast<ProgramItem *>(list_->currentItem());
    if (!item || item->isHidden())
      return;
    choice_ = QByteArray::fromStdString(item->program().path);
    QDialog::accept();
  }

protected:
  // Up and Down in the filter field move the selection: the field keeps
  // the focus while the user picks among the matches.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent *>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        QCoreApplication::sendEvent(list_, event);
        return true;
      default:
        break;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

private:
  // Shows the entries whose name, program or desktop file id holds the
  // typed text, ignoring letter case, and selects the first of them.
  void ApplyFilter() {
    const QString text = filter_->text().trimmed();
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
      auto *item = static_cast<ProgramItem *>(list_->item(i));
      const bool match = text.isEmpty() || item->Matches(text);
      item->setHidden(!match);
      if (match && !first)
        first = item;
    }
    list_->setCurrentItem(first);
    if (first)
      list_->scrollToItem(first);
    UpdateOk();
  }

  void UpdateOk() {
    QListWidgetItem *item = list_->currentItem();
    ok_->setEnabled(item && !item->isHidden());
  }

  void OtherFile() {
    std::vector<char> file(MAX_PATH_BUF);
    const QByteArray start = OtherFileStart(cp_.lpstrFile);
    std::strncpy(file.data(), start.constData(), file.size() - 1);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = cp_.lpstrFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = cp_.lpstrTitle ? cp_.lpstrTitle : "Select Program";
    // Choosing leaves the working directory alone, as picking a listed
    // program does.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                OFN_NOCHANGEDIR;
    if (!GetOpenFileNameOver(&ofn, this)) {
      filter_->setFocus(Qt::OtherFocusReason);
      return;
    }
    choice_ = file.data();
    QDialog::accept();
  }

  const CHOOSEPROGRAM &cp_;
  QLineEdit *filter_;
  QListWidget *list_;
  QPushButton *ok_;
  QPushButton *other_;
  QByteArray choice_;
};

} // namespace

BOOL ChooseProgram(CHOOSEPROGRAM *lpcp) {
  if (!lpcp || !lpcp->lpstrFile || lpcp->nMaxFile == 0)
    return FALSE;

  QWidget *ownerWidget = ParentWidget(lpcp->hwndOwner);
  QWidget *top = ownerWidget ? ownerWidget->window() : nullptr;
  HWND owner = WindowOfWidget(top);
  ChooserDialog dlg(*lpcp, top);
  dlg.setWindowModality(Qt::ApplicationModal);
  // The owner is disabled while the chooser runs, as under any modal dialog
  // of its own. Disabling a widget disables the windows it owns too: the
  // chooser is enabled again, with its focus back in the filter field.
  const bool reenableOwner = owner && !EnableWindow(owner, FALSE);
  dlg.setEnabled(true);
  dlg.FocusFilter();
  const int result = dlg.exec();
  if (reenableOwner)
    EnableWindow(owner, TRUE);
  if (result != QDialog::Accepted)
    return FALSE;

  const QByteArray &choice = dlg.choice();
  if (static_cast<std::size_t>(choice.size()) >= lpcp->nMaxFile) {
    std::fprintf(stderr,
                 "pelmor: the chosen program's path is too long (%lld bytes, "
                 "at most %lu): %s\n",
                 static_cast<long long>(choice.size()),
                 static_cast<unsigned long>(lpcp->nMaxFile) - 1,
                 choice.constData());
    return FALSE;
  }
  std::memcpy(lpcp->lpstrFile, choice.constData(), choice.size());
  lpcp->lpstrFile[choice.size()] = '\0';
  return TRUE;
}

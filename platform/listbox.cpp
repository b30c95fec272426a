// The "LISTBOX" class: a QListWidget holds the entries, their item data and
// the selection; this window procedure gives them the list box messages.
#include "listbox.h"
#include "gdiobj.h"
#include "wnd.h"

#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <cstring>
#include <strings.h>

namespace {

constexpr int kRawTextRole = Qt::UserRole;
constexpr int kItemDataRole = Qt::UserRole + 1;
const char *const kItemHeightProperty = "pelmorItemHeight";

// Entries of an owner-drawn list box have the height the owner measured,
// and the owner draws them. Qt keeps no pixels of an entry, so every paint
// is a whole drawing: ODA_DRAWENTIRE, or ODA_SELECT when a selection change
// caused it; a focus-only request is never made.
class ListBoxDelegate : public QStyledItemDelegate {
public:
  ListBoxDelegate(HWND hwnd, QListWidget *list)
      : QStyledItemDelegate(list), hwnd_(hwnd), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override {
    // An owner-drawn entry is as high as WM_MEASUREITEM said and as wide
    // as the list: laying out its text would measure nothing that is used.
    int height = list_->property(kItemHeightProperty).toInt();
    if (height > 0)
      return QSize(0, height);
    return QStyledItemDelegate::sizeHint(option, index);
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    if (list_->property(kItemHeightProperty).toInt() <= 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    int row = index.row();
    UINT action = reselected_.remove(row) ? ODA_SELECT : ODA_DRAWENTIRE;
    QRect r = option.rect;
    DeviceContext *dc = MakePaintDC(list_->viewport(), painter);
    DRAWITEMSTRUCT dis{
        ODT_LISTBOX,
        static_cast<UINT>(GetDlgCtrlID(hwnd_)),
        static_cast<UINT>(row),
        action,
        (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0u,
        hwnd_,
        reinterpret_cast<HDC>(dc),
        RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
        static_cast<LPARAM>(index.data(Qt::UserRole + 1).toLongLong())};
    painter->save();
    SendToOwner(hwnd_, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
                reinterpret_cast<LPARAM>(&dis));
    painter->restore();
    delete dc;
  }

  // Rows whose next paint comes from a change of the selection.
  void MarkReselected(int row) { reselected_.insert(row); }

private:
  HWND hwnd_;
  QListWidget *list_;
  mutable QSet<int> reselected_;
};

QListWidget *ListOf(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd ? qobject_cast<QListWidget *>(wnd->widget.data()) : nullptr;
}

QByteArray EntryText(QListWidget *list, int row) {
  return list->item(row)->data(kRawTextRole).toByteArray();
}

// An entry's tooltip is its whole text, read from the entry itself: an
// owner may draw something shorter (a name for a path, say).
class ListBoxEntry : public QListWidgetItem {
public:
  using QListWidgetItem::QListWidgetItem;
  QVariant data(int role) const override {
    return QListWidgetItem::data(role == Qt::ToolTipRole ? Qt::DisplayRole
                                                         : role);
  }
};

QListWidgetItem *MakeEntry(LPARAM lParam) {
  QByteArray text(lParam ? reinterpret_cast<const char *>(lParam) : "");
  auto *item = new ListBoxEntry(DisplayText(text));
  item->setData(kRawTextRole, text);
  item->setData(kItemDataRole, QVariant::fromValue<qlonglong>(0));
  return item;
}

int CurrentSelection(QListWidget *list) {
  const auto selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Text comparison of the search messages: letter case ignored, whole
// characters folded when both texts are UTF-8, else ASCII letters only.
bool EntryMatches(const QByteArray &entry, const char *wanted, bool prefix) {
  QByteArray key(wanted);
  QString e = QString::fromUtf8(entry), k = QString::fromUtf8(key);
  bool utf8 = e.toUtf8() == entry && k.toUtf8() == key;
  if (utf8)
    return prefix ? e.startsWith(k, Qt::CaseInsensitive)
                  : e.compare(k, Qt::CaseInsensitive) == 0;
  if (prefix)
    return entry.size() >= key.size() &&
           strncasecmp(entry.constData(), key.constData(), key.size()) == 0;
  return entry.size() == key.size() &&
         strncasecmp(entry.constData(), key.constData(), key.size()) == 0;
}

// The search begins after the start position and wraps around; -1 searches
// the whole list from the top.
LRESULT FindEntry(QListWidget *list, WPARAM wParam, LPARAM lParam,
                  bool prefix) {
  int count = list->count();
  int start = static_cast<int>(static_cast<LPARAM>(wParam));
  if (start < -1 || start >= count)
    start = -1;
  const char *wanted = lParam ? reinterpret_cast<const char *>(lParam) : "";
  for (int n = 1; n <= count; ++n) {
    int row = (start + n) % count;
    if (EntryMatches(EntryText(list, row), wanted, prefix))
      return row;
  }
  return LB_ERR;
}

// The owner hears of every entry that goes, while the entry still exists, so
// that it can read the entry's item data and release what it holds.
void SendDeleteItem(HWND hwnd, QListWidget *list, int row) {
  DELETEITEMSTRUCT dis{
      ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)),
      static_cast<UINT>(row), hwnd,
      static_cast<LPARAM>(list->item(row)->data(kItemDataRole).toLongLong())};
  SendToOwner(hwnd, WM_DELETEITEM, static_cast<WPARAM>(dis.CtlID),
              reinterpret_cast<LPARAM>(&dis));
}

void DeleteAllEntries(HWND hwnd, QListWidget *list) {
  for (int row = 0; row < list->count(); ++row)
    SendDeleteItem(hwnd, list, row);
  list->clear();
}

void CreateListWidget(HWND hwnd, const CREATESTRUCT *cs) {
  auto *list = new QListWidget(ParentWidget(cs->hwndParent));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformItemSizes(true);
  auto *delegate = new ListBoxDelegate(hwnd, list);
  list->setItemDelegate(delegate);
  list->setFrameShape((cs->style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
  list->setVerticalScrollBarPolicy((cs->style & WS_VSCROLL)
                                       ? Qt::ScrollBarAsNeeded
                                       : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AttachWidget(hwnd, list);
  QObject::connect(
      list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
      [delegate](const QItemSelection &on, const QItemSelection &off) {
        for (const QModelIndex &i : on.indexes())
          delegate->MarkReselected(i.row());
        for (const QModelIndex &i : off.indexes())
          delegate->MarkReselected(i.row());
      });

  // Only the user's actions notify; the messages below block the widget's
  // signals while they change it.
  if (cs->style & LBS_NOTIFY) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                     [hwnd] { NotifyOwner(hwnd, LBN_SELCHANGE); });
    QObject::connect(
        list, &QListWidget::itemDoubleClicked, list,
        [hwnd](QListWidgetItem *) { NotifyOwner(hwnd, LBN_DBLCLK); });
  }

  // An owner-drawn list box asks its owner for the height of its entries
  // once, while it is being created.
  if (cs->style & LBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mis{ODT_LISTBOX,
                          static_cast<UINT>(GetDlgCtrlID(hwnd)),
                          0,
                          static_cast<UINT>(cs->cx),
                          static_cast<UINT>(list->fontMetrics().height()),
                          0};
    SendToOwner(hwnd, WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID),
                reinterpret_cast<LPARAM>(&mis));
    list->setProperty(kItemHeightProperty, static_cast<int>(mis.itemHeight));
  }
}

LRESULT ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    CreateListWidget(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam));
    return TRUE;
  }
  QListWidget *list = ListOf(hwnd);
  if (!list)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  QSignalBlocker quiet(list);
  int count = list->count();
  int row = static_cast<int>(static_cast<LPARAM>(wParam));
  bool inRange = row >= 0 && row < count;

  switch (msg) {
  case LB_ADDSTRING:
    list->addItem(MakeEntry(lParam));
    return count;
  case LB_INSERTSTRING:
    if (row == -1)
      row = count;
    if (row < 0 || row > count)
      return LB_ERR;
    list->insertItem(row, MakeEntry(lParam));
    return row;
  case LB_DELETESTRING:
    if (!inRange)
      return LB_ERR;
    SendDeleteItem(hwnd, list, row);
    delete list->takeItem(row);
    return list->count();
  case LB_RESETCONTENT:
    DeleteAllEntries(hwnd, list);
    return 0;
  case LB_GETCOUNT:
    return count;
  case LB_GETCURSEL:
    return CurrentSelection(list);
  case LB_SETCURSEL:
    // Selecting from the program notifies nobody.
    if (!inRange) {
      list->clearSelection();
      list->setCurrentItem(nullptr);
      return LB_ERR;
    }
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    return row;
  case LB_GETTEXT:
    if (!inRange || !lParam)
      return LB_ERR;
    {
      QByteArray text = EntryText(list, row);
      std::memcpy(reinterpret_cast<char *>(lParam), text.constData(),
                  text.size());
      reinterpret_cast<char *>(lParam)[text.size()] = '\0';
      return text.size();
    }
  case LB_GETTEXTLEN:
    return inRange ? EntryText(list, row).size() : LB_ERR;
  case LB_FINDSTRING:
    return FindEntry(list, wParam, lParam, true);
  case LB_FINDSTRINGEXACT:
    return FindEntry(list, wParam, lParam, false);
  case LB_GETITEMDATA:
    return inRange ? static_cast<LRESULT>(
                         list->item(row)->data(kItemDataRole).toLongLong())
                   : LB_ERR;
  case LB_SETITEMDATA:
    if (!inRange)
      return LB_ERR;
    list->item(row)->setData(kItemDataRole,
                             QVariant::fromValue<qlonglong>(lParam));
    return TRUE;
  case WM_DESTROY:
    DeleteAllEntries(hwnd, list);
    return 0;
  default:
    // Keys handed on to the widget are the user's: they notify.
    quiet.unblock();
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

} // namespace

void RegisterListBoxClass() { EnsureBuiltinClass("LISTBOX", ListBoxWndProc); }

/*
 * The view shows rows whose count and texts come from a VListOwner on demand, so a long list costs
 * only the rows that are looked at. Qt asks VListModel, which sends the owner a VListRequest and
 * remembers the answer until Reload drops it. VListBox wraps that model, reports user selections
 * and double clicks as signals, and offers each key to the owner before the view handles it. After
 * the owner's items change, Open, Replaced or ItemsChanged must run, or the old count and texts
 * stay on screen.
 */
#include "ui/vlist/vlist.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/shell/dialog_units.h"
#include "ui/shell/virtual_keys.h"

namespace zelmar {

namespace {

// Draws item texts with their tabs aligned at the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(QList<int> stopsInPixels, QObject* parent)
      : QStyledItemDelegate(parent), stops_(std::move(stopsInPixels)) {}

  // The style draws the item without its text, then each tab-separated part is painted at its own
  // x. With stops 40 and 80 and a first part 50 wide, x stands at left + 50, so the 40 stop is
  // passed over and the second part starts at left + 80.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    // Copies the model's roles into the option, which is how a bold FontRole reaches item.font
    // below.
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(QPalette::Normal, (option.state & QStyle::State_Selected)
                                                              ? QPalette::HighlightedText
                                                              : QPalette::Text));
    const QRect area = option.rect.adjusted(2, 0, -2, 0);
    const QStringList parts = text.split(QLatin1Char('\t'));
    int x = area.left();
    for (int i = 0; i < parts.size(); ++i) {
      if (i > 0) {
        int next = x;
        // The first stop beyond x wins, so stops_ has to be in ascending order.
        for (const int stop : stops_) {
          if (area.left() + stop > x) {
            next = area.left() + stop;
            break;
          }
        }
        // Past the last stop a tab is only as wide as one space.
        x = next == x ? x + painter->fontMetrics().horizontalAdvance(QLatin1Char(' ')) : next;
      }
      painter->drawText(QRect(x, area.top(), area.right() - x, area.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
      x += painter->fontMetrics().horizontalAdvance(parts[i]);
    }
    painter->restore();
  }

 private:
  QList<int> stops_;
};

}  // namespace

VListModel::VListModel(int id, VListOwner* owner, QObject* parent)
    : QAbstractListModel(parent), id_(id), owner_(owner) {}

int VListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is an item, and items of a flat list have no children.
  if (parent.isValid() || owner_ == nullptr) return 0;
  // A negative count means not asked yet. A refused or failed request is stored as 0, so the owner
  // is not asked again until Reload.
  if (count_ < 0) {
    VListRequest request;
    request.id = id_;
    count_ = owner_->AnswerVListRequest(kVListCount, request) == 1 && request.status == 0 && request.index > 0
                 ? request.index
                 : 0;
  }
  return count_;
}

QVariant VListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || owner_ == nullptr) return {};
  const int row = index.row();
  if (role == Qt::FontRole) {
    if (hasBoldFont_ && owner_->VListItemIsBold(id_, row)) return boldFont_;
    return {};
  }
  // An empty tip falls through to the text lookup below, which the display role shares.
  if (role == Qt::ToolTipRole) {
    const QString tip = owner_->VListToolTip(id_, row);
    if (!tip.isEmpty()) return tip;
  } else if (role != Qt::DisplayRole) {
    return {};
  }
  auto cached = texts_.constFind(row);
  if (cached != texts_.cend()) return *cached;
  VListRequest request;
  request.id = id_;
  request.index = row;
  // A failure is not remembered, so the next call for this row asks the owner again.
  if (owner_->AnswerVListRequest(kVListAtIndex, request) != 1 || request.status != 0) return QString();
  // A full cache is emptied whole: at size 50, the 51st distinct row drops the other 50 and starts
  // afresh.
  if (texts_.size() >= cacheSize_) texts_.clear();
  texts_.insert(row, request.text);
  return request.text;
}

// The reset also makes the view's selection model forget its selection without emitting
// selectionChanged, so callers that want a row selected must select it again.
void VListModel::Reload() {
  beginResetModel();
  count_ = -1;
  texts_.clear();
  endResetModel();
}

// Until this is called, the model never asks the owner which items are bold.
void VListModel::SetBoldFont(const QFont& font) {
  boldFont_ = font;
  hasBoldFont_ = true;
}

VListBox::VListBox(int id, VListOwner* owner, QWidget* parent)
    : QListView(parent), id_(id), owner_(owner), model_(new VListModel(id, owner, this)) {
  setObjectName(QString::number(id));
  setModel(model_);
  // Lets the view size all rows from one item instead of fetching every text for the layout.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // The owner reads the selection when told that it moved, so tell it when the
  // selection has changed: a mouse press moves the current row first and selects
  // it afterwards, the keys do both at once.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!selecting_) emit selectionMoved(id_);
  });
  connect(this, &QListView::doubleClicked, this, [this] { emit itemDoubleClicked(id_); });
}

void VListBox::Open() { model_->Reload(); }

void VListBox::SetCacheSize(int items) { model_->SetCacheSize(items); }

void VListBox::Replaced() { model_->Reload(); }

// Selects a row on the program's behalf. While selecting_ is set, the handler in the constructor
// stays silent, so selectionMoved reports only changes made outside this method. A row out of
// range, such as 0 in an empty list, clears the selection.
void VListBox::Select(int row) {
  selecting_ = true;
  if (row >= 0 && row < model_->rowCount()) {
    const QModelIndex index = model_->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, row == 0 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
  } else {
    selectionModel()->clear();
  }
  selecting_ = false;
}

void VListBox::SelectFirst() { Select(0); }

void VListBox::SelectAround(int index) { Select(index); }

int VListBox::SelectedData() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return rows.front().row();
}

int VListBox::ScrollPosition() const { return verticalScrollBar()->value(); }

void VListBox::RestoreScrollPosition(int position) { verticalScrollBar()->setValue(position); }

void VListBox::ItemsChanged() {
  const int position = ScrollPosition();
  model_->Reload();
  RestoreScrollPosition(position);
}

// The units are converted once with the present font, so the font should be set before the stops.
void VListBox::SetTabStops(const QList<int>& dialogUnits) {
  const DialogUnits du(font());
  QList<int> pixels;
  for (const int stop : dialogUnits) pixels << du.X(stop);
  setItemDelegate(new TabStopDelegate(pixels, this));
}

void VListBox::SetBoldFont(const QFont& font) { model_->SetBoldFont(font); }

// The owner sees the key first, then the character if the key was not taken. An answer of -2 to
// either ends the event here; otherwise the list view does its usual navigation.
void VListBox::keyPressEvent(QKeyEvent* event) {
  if (owner_ != nullptr) {
    const int key = VirtualKeyOfQtKey(event->key());
    if (key != 0 && owner_->VListKey(id_, key) == -2) {
      event->accept();
      return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.front().isPrint() && owner_->VListCharacter(id_, text.front()) == -2) {
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

}  // namespace zelmar

#pragma once
// The virtual list box: a list view that stores no items and asks its owner for
// them, one at a time, by index. Items are numbered 0 .. count - 1 and each item's
// data value is its index. Long lists (the found verses, the dictionary's words,
// the topics) are shown this way, whatever their length.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QListView>
#include <QString>

namespace zelmar {

// One request of the list to its owner.
struct VListRequest {
  int id = 0;          // the asking control
  int status = 0;      // 0 answered, -1 no such item
  qint32 data = 0;     // the answered item's data value (its index)
  qint32 index = 0;    // in: the item the list holds; out: the answered item, or the count
  QString text;        // the answered item's text
};

enum VListRequestCode : int {
  kVListFirst = 0x065E,
  kVListPrevious = 0x065F,
  kVListNext = 0x0660,
  kVListLast = 0x0661,
  kVListAtIndex = 0x0662,
  kVListCount = 0x0663,
};

// Answers a request for a list of count items whose texts textOf gives: the rule
// every owner follows, so owners only say how many items there are and what each
// one reads.
template <typename TextOf>
int AnswerVListFromCount(int code, VListRequest& request, qint32 count, TextOf textOf) {
  qint32 item = -1;
  switch (code) {
    case kVListFirst: item = count > 0 ? 0 : -1; break;
    case kVListPrevious: item = request.index <= 0 || count <= 0 ? -1 : request.index - 1; break;
    case kVListNext: item = request.index + 1 >= count ? -1 : request.index + 1; break;
    case kVListLast: item = count > 0 ? count - 1 : -1; break;
    case kVListAtIndex: item = request.index >= 0 && request.index < count ? request.index : -1; break;
    case kVListCount:
      request.status = 0;
      request.index = count;
      return 1;
    default: return 0;
  }
  if (item < 0) {
    request.status = -1;
    return 1;
  }
  request.status = 0;
  request.index = item;
  request.data = item;
  request.text = textOf(item);
  return 1;
}

class VListOwner {
 public:
  virtual ~VListOwner() = default;
  // Fills the request; returns 1 when it was understood.
  virtual int AnswerVListRequest(int code, VListRequest& request) = 0;
  // A key went down in the list: -1 lets the list handle it as well, -2 means the
  // owner handled it.
  virtual int VListKey(int id, int virtualKey) {
    (void)id;
    (void)virtualKey;
    return -1;
  }
  // A character was typed in the list; the same answers.
  virtual int VListCharacter(int id, QChar character) {
    (void)id;
    (void)character;
    return -1;
  }
  // The tool tip of an item; empty: the item's own text.
  virtual QString VListToolTip(int id, int index) {
    (void)id;
    (void)index;
    return QString();
  }
  // Owner-drawn lists draw some items in the bold font.
  virtual bool VListItemIsBold(int id, int index) {
    (void)id;
    (void)index;
    return false;
  }
};

class VListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  VListModel(int id, VListOwner* owner, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Forgets the count and the remembered texts and asks again.
  void Reload();
  void SetCacheSize(int items) { cacheSize_ = items > 0 ? items : 1; }
  void SetBoldFont(const QFont& font);
  bool HasBoldFont() const { return hasBoldFont_; }

 private:
  int id_;
  VListOwner* owner_;
  mutable qint32 count_ = -1;
  mutable QHash<int, QString> texts_;
  int cacheSize_ = 50;
  bool hasBoldFont_ = false;
  QFont boldFont_;
};

class VListBox : public QListView {
  Q_OBJECT

 public:
  VListBox(int id, VListOwner* owner, QWidget* parent);

  int id() const { return id_; }
  VListModel* listModel() const { return model_; }

  // The opening messages: the first after set-up, then the number of items worth
  // remembering (50 for the found verses and words, 400 topics, 1500 a topic's
  // verses).
  void Open();
  void SetCacheSize(int items);
  // The list was replaced: forget all items.
  void Replaced();
  // Refill from the first item, or around item index, and select it.
  void SelectFirst();
  void SelectAround(int index);
  // The selected item's data value; negative when none is selected.
  int SelectedData() const;
  // The scroll position, to keep and restore.
  int ScrollPosition() const;
  void RestoreScrollPosition(int position);
  // Items were inserted or removed.
  void ItemsChanged();
  // Tab stops in dialog units of the list's font; tabs in item texts align there.
  void SetTabStops(const QList<int>& dialogUnits);
  // Owner-drawn lists: items the owner calls bold use this font.
  void SetBoldFont(const QFont& font);
  int Count() const { return model_->rowCount(); }

 signals:
  // The owner's notifications: code 1, the selection moved; code 2, a double click.
  void selectionMoved(int id);
  void itemDoubleClicked(int id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Select(int row);

  int id_;
  VListOwner* owner_;
  VListModel* model_;
  bool selecting_ = false;
};

}  // namespace zelmar

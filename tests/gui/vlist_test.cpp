// The virtual list box: the answering rule, and a list that asks its owner for
// count and texts and reports its selection.
#include <QSignalSpy>
#include <QTest>

#include "tests/gui/gui_support.h"
#include "ui/shell/virtual_keys.h"
#include "ui/vlist/vlist.h"

using namespace zelmar;

namespace {

// Checks a list box that stores no items itself and asks an owner for them. NumberOwner answers
// out of a plain count with numbered texts, and records how many requests and which keys reached
// it, so a test changes the contents by assigning count and then looks at what the list asked for.
// The table-driven test calls AnswerVListFromCount without a list; the other two run a real
// VListBox over the owner. The list works through the owner's address, so the owner is declared
// first and outlives it.
class NumberOwner : public VListOwner {
 public:
  int count = 0;
  int requests = 0;
  QList<int> keys;
  int AnswerVListRequest(int code, VListRequest& request) override {
    ++requests;
    return AnswerVListFromCount(code, request, count, [](qint32 i) { return QStringLiteral("стих %1").arg(i); });
  }
  int VListKey(int, int key) override {
    keys << key;
    return key == kVkDelete ? -2 : -1;
  }
};

}  // namespace

class VListTest : public QObject {
  Q_OBJECT

 private slots:
  void answersFollowTheRule_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answered");
    // Status -1 refuses a request, and the answered column is then just a filler that is not
    // compared. The rows for first and last pass an unrelated index (3 and 0) to show that it does
    // not affect the answer.
    QTest::newRow("first of empty") << int(kVListFirst) << 0 << 0 << -1 << 0;
    QTest::newRow("first") << int(kVListFirst) << 5 << 3 << 0 << 0;
    QTest::newRow("previous of 0") << int(kVListPrevious) << 5 << 0 << -1 << 0;
    QTest::newRow("previous") << int(kVListPrevious) << 5 << 3 << 0 << 2;
    QTest::newRow("next of last") << int(kVListNext) << 5 << 4 << -1 << 0;
    QTest::newRow("next") << int(kVListNext) << 5 << 3 << 0 << 4;
    QTest::newRow("last of empty") << int(kVListLast) << 0 << 0 << -1 << 0;
    QTest::newRow("last") << int(kVListLast) << 5 << 0 << 0 << 4;
    QTest::newRow("at -1") << int(kVListAtIndex) << 5 << -1 << -1 << 0;
    QTest::newRow("at count") << int(kVListAtIndex) << 5 << 5 << -1 << 0;
    QTest::newRow("at 2") << int(kVListAtIndex) << 5 << 2 << 0 << 2;
    QTest::newRow("count") << int(kVListCount) << 5 << 0 << 0 << 5;
  }

  void answersFollowTheRule() {
    QFETCH(int, code);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, status);
    QFETCH(int, answered);
    VListRequest request;
    request.index = index;
    // The return value is 1 for refused requests too, so a refusal shows in status alone.
    QCOMPARE(AnswerVListFromCount(code, request, count, [](qint32 i) { return QString::number(i); }), 1);
    QCOMPARE(request.status, status);
    if (status == 0) {
      QCOMPARE(request.index, answered);
      // A count request puts the total into index and names no item, so there is no data or text
      // to compare.
      if (code != kVListCount) {
        QCOMPARE(request.data, answered);
        QCOMPARE(request.text, QString::number(answered));
      }
    }
  }

  void listShowsWhatTheOwnerHasAndSelects() {
    NumberOwner owner;
    owner.count = 100000;  // nothing is stored: only the visible rows are asked for
    VListBox list(503, &owner, nullptr);
    list.resize(150, 200);
    list.Open();
    list.SetCacheSize(50);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.Count(), 100000);
    // The bound covers opening, showing and counting together; a list that walked its 100000 items
    // would go far past it.
    QVERIFY(owner.requests < 200);
    QCOMPARE(list.SelectedData(), -1);
    list.SelectFirst();
    QCOMPARE(list.SelectedData(), 0);
    list.SelectAround(76543);
    QCOMPARE(list.SelectedData(), 76543);
    QCOMPARE(list.model()->data(list.model()->index(76543, 0)).toString(), QStringLiteral("стих 76543"));

    // The list is replaced by a shorter one: forget everything.
    owner.count = 3;
    // The owner's count changes without the list knowing, so it has to be told. The old selection,
    // 76543, is dropped and not moved to the last of the three rows.
    list.Replaced();
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.SelectedData(), -1);
    list.SelectAround(7);  // no such item: nothing selected
    QCOMPARE(list.SelectedData(), -1);
  }

  void userMovesAndKeysReachTheOwner() {
    NumberOwner owner;
    owner.count = 10;
    VListBox list(503, &owner, nullptr);
    list.Open();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SelectFirst();
    // Created after SelectFirst, so the one signal counted below comes from the Down key.
    QSignalSpy moved(&list, &VListBox::selectionMoved);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(moved.count(), 1);
    // The signal's first argument is the id given to the constructor, which tells an owner of
    // several lists which one moved.
    QCOMPARE(moved.front().front().toInt(), 503);
    QCOMPARE(list.SelectedData(), 1);
    // Delete is handled by the owner (-2): the list does nothing with it; Insert
    // goes on to the list as well.
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Insert);
    // Keys arrive as virtual key codes, not Qt ones, and the earlier Down is absent because the
    // list handled it without asking the owner.
    QCOMPARE(owner.keys, (QList<int>{kVkDelete, kVkInsert}));
  }
};

QTEST_MAIN(VListTest)
#include "vlist_test.moc"

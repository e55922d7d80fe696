// The report list: rows found, selected and checked.
#include "support/QtTestMain.h"

#include "app/widgets/ListView.h"

// Builds small lists in memory, without showing them, and checks that rows can be found again by
// caption, by sub-item text or by the job attached to them. Row pointers returned by AddRow serve
// as identities throughout, so duplicate captions can still be told apart. Selection, check marks
// and deletion are then checked against those same pointers.
class TListViewTest : public QObject {
  Q_OBJECT
 private slots:
  void reportListFindsAndReportsRows() {
    TListView list;
    list.SetCheckBoxes(true);
    list.SetColumns({{"Auto Patch", 70}, {"ISO", 100}, {"Size", 60, Qt::AlignRight}});
    QTreeWidgetItem* a = list.AddRow(QString(), {"/i/A.iso", "1.00 MB"});
    QTreeWidgetItem* b = list.AddRow(QStringLiteral("Halo"), {"/i/b.iso", "2.00 MB"});
    QTreeWidgetItem* c = list.AddRow(QStringLiteral("halo"), {"/i/c.iso", "3.00 MB"});
    QCOMPARE(list.Count(), 3);
    // Sub-items are counted after the caption, so index 0 is the second column.
    QCOMPARE(TListView::SubItem(b, 0), QStringLiteral("/i/b.iso"));
    QCOMPARE(list.FindCaption(QStringLiteral("halo")), c);
    // Ignoring case, both Halo rows match and the upper one, b, wins; the exact search above
    // passes b over and finds c.
    QCOMPARE(list.FindCaption(QStringLiteral("HALO"), true), b);
    QCOMPARE(list.FindCaption(QStringLiteral("HALO")), nullptr);
    QCOMPARE(list.FindSubItem(0, QStringLiteral("/i/A.iso")), a);
    QCOMPARE(list.FindSubItem(0, QStringLiteral("/i/a.iso")), nullptr);
    QVERIFY(list.Selected() == nullptr);
    list.SelectRow(c, true);
    // With false the selection moves to b alone, while the current item stays at c.
    list.SelectRow(b, false);
    QCOMPARE(list.Selected(), b);
    QCOMPARE(int(list.SelectedRows().size()), 1);
    QCOMPARE(list.currentItem(), c);
    list.SetChecked(a, true);
    list.SetChecked(c, true);
    QCOMPARE(list.CheckedRows(), (std::vector<QTreeWidgetItem*>{a, c}));
    QCOMPARE(c->textAlignment(2) & Qt::AlignRight, int(Qt::AlignRight));
    list.DeleteRow(a);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.CheckedRows(), (std::vector<QTreeWidgetItem*>{c}));

    TListView plain;
    plain.SetColumns({{"Source Folder", 100}});
    QTreeWidgetItem* row = plain.AddRow(QStringLiteral("/src"));
    // Check boxes were never turned on for this list, so the call must leave the row unchecked and
    // not checkable.
    plain.SetChecked(row, true);
    QVERIFY(!plain.Checked(row));
    QVERIFY(!(row->flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!(row->flags() & Qt::ItemIsEditable));
  }

  void rowsHoldTheirJobs() {
    TListView list;
    list.SetColumns({{"ISO", 100}});
    // Only the addresses serve as jobs; the equal values show that nothing compares contents.
    int a = 0, b = 0, c = 0;
    // The same text on two rows: each row still answers for its own job.
    QTreeWidgetItem* ra = list.AddRow(QStringLiteral("same"));
    QTreeWidgetItem* rb = list.AddRow(QStringLiteral("same"));
    QTreeWidgetItem* rc = list.AddRow(QStringLiteral("other"));
    QTreeWidgetItem* none = list.AddRow(QStringLiteral("no job"));
    list.SetJob(ra, &a);
    list.SetJob(rb, &b);
    list.SetJob(rc, &c);
    QCOMPARE(TListView::JobOf<int>(rb), &b);
    QCOMPARE(TListView::JobOf<int>(none), nullptr);
    QCOMPARE(TListView::JobOf<int>(nullptr), nullptr);
    QCOMPARE(list.FindJob(&b), rb);
    // One row has no job, yet looking up null must not return it.
    QCOMPARE(list.FindJob(nullptr), nullptr);
    // The model let a and c go: their rows go, the row without a job stays.
    list.DeleteRowsOfDroppedJobs([&](const void* job) { return job == &b; });
    // The callback answers true for jobs that still exist, so ra and rc go and rb moves up from
    // index 1 to 0.
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Row(0), rb);
    QCOMPARE(list.Row(1), none);
  }
};

ZT_QTEST(TListViewTest)

#include "ListView_test.moc"

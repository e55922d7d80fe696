// The scan tab: the images found, one row each, holding its image's job.
#include "support/BuildHelpers.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/tabs/ScanTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOExtract.h"

#include <QLabel>
#include <QPushButton>

class TScanTabTest : public QObject {
  Q_OBJECT
 private slots:
  void foundImagesBecomeRows() {
    TTempDir dir("scan-tab");
    TxISOHolder found;
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    TScanTab tab(found, popup);
    tab.WireModel();
    tab.LvScanSelectItem();
    QVERIFY(!tab.btnSFExtractiSelected->isEnabled());
    std::string image = BuildSmallImage(dir, "game");
    found.ScanFolder(dir.Path());
    QCOMPARE(tab.lvScan->Count(), 1);
    QTreeWidgetItem* row = tab.lvScan->Row(0);
    QCOMPARE(TListView::SubItem(row, 0), QString::fromStdString(image));
    QCOMPARE(TListView::JobOf<TxISO>(row), found.GetJob(0));
    QVERIFY(!tab.lvScan->Checked(row));
    // The added row is selected: its summary shows and the buttons come on.
    QCOMPARE(tab.lScanFilesShow->text(), QStringLiteral("2"));
    QVERIFY(tab.btnSFExtractiSelected->isEnabled());
    QVERIFY(tab.btnSFRemove->isEnabled());
    found.RemoveByImage(image);
    QCOMPARE(tab.lvScan->Count(), 0);
    QCOMPARE(tab.lScanTotalFoundShow->text(), QStringLiteral("0"));
    QVERIFY(!tab.btnSFExtractiSelected->isEnabled());
    QVERIFY(tab.lScanFilesShow->text().isEmpty());
  }
};

ZT_QTEST(TScanTabTest)

#include "ScanTab_test.moc"

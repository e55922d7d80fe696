// The creation tab: rows mirror the queue, with their pictures and totals.
#include "support/BuildHelpers.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/tabs/CreationTab.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOCreate.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

class TCreationTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheQueue() {
    TTempDir dir("create-tab");
    TScriptedMessageBox boxes;
    TcISOHolder jobs;
    TImageList pictures = MakeImageList2();
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    QAction saveJob(nullptr);
    TCreationTab tab(jobs, pictures, popup, &saveJob);
    tab.WireModel();
    tab.lvCreateISOChange();
    QVERIFY(!tab.btnCrStart->isEnabled());
    dir.Write("game-src/a.bin", std::string(5000, 'a'));
    dir.Write("game-src/sub/b.bin", std::string(3000, 'b'));

    jobs.AddJob(dir / "game-src", dir / "images", "game.iso", false);
    QCOMPARE(tab.lvCreateISO->Count(), 1);
    QTreeWidgetItem* row = tab.lvCreateISO->Row(0);
    QCOMPARE(row->text(0), QString::fromStdString(jobs.GetJob(0)->Source));
    QCOMPARE(TListView::SubItem(row, 0), QString::fromStdString(jobs.GetJob(0)->TargetFolder));
    QCOMPARE(TListView::SubItem(row, 1), QStringLiteral("game.iso"));
    QCOMPARE(TListView::JobOf<TcISO>(row), jobs.GetJob(0));
    // A local source shows the folder picture.
    QCOMPARE(row->icon(0).cacheKey(), pictures.Icon(TPicture2::Folder).cacheKey());
    QCOMPARE(tab.lCrTotaltoCreateShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lCrTotalSizeShow->text(), QStringLiteral("0.01 MB"));
    QVERIFY(tab.btnCrStart->isEnabled());
    QVERIFY(tab.btnCrEdit->isEnabled());
    QVERIFY(saveJob.isEnabled());
    jobs.GetJob(0)->SetStatus("Finished");
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Finished"));
    jobs.RemoveBySource(jobs.GetJob(0)->Source);
    QCOMPARE(tab.lvCreateISO->Count(), 0);
    QVERIFY(!tab.btnCrStart->isEnabled());
    QVERIFY(!saveJob.isEnabled());
    QVERIFY(boxes.Boxes().empty());
  }
};

ZT_QTEST(TCreationTabTest)

#include "CreationTab_test.moc"

// The extraction tab: its rows mirror the queue, each row holds its job.
#include "support/BuildHelpers.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/tabs/ExtractionTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOExtract.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

class TExtractionTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheQueue() {
    TTempDir dir("extract-tab");
    TScriptedMessageBox boxes;
    TxISOHolder jobs;
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    QAction saveJob(nullptr);
    TExtractionTab tab(jobs, popup, &saveJob);
    tab.WireModel();
    QVERIFY(!tab.btnExStart->isEnabled());
    QVERIFY(!saveJob.isEnabled());
    std::string image = BuildSmallImage(dir, "game");
    std::string target = dir / "out/";

    jobs.AddImage(image, target);
    QCOMPARE(tab.lvISOExtract->Count(), 1);
    QTreeWidgetItem* row = tab.lvISOExtract->Row(0);
    QCOMPARE(row->text(0), QString());
    QCOMPARE(TListView::SubItem(row, 0), QString::fromStdString(image));
    QCOMPARE(TListView::SubItem(row, 1), QString::fromStdString(target));
    QCOMPARE(TListView::SubItem(row, 2), QStringLiteral("0.01 MB"));
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Waiting"));
    QCOMPARE(TListView::JobOf<TxISO>(row), jobs.GetJob(0));
    QVERIFY(row->isSelected());
    QCOMPARE(tab.lExTotalISOsShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lExTotalFilesShow->text(), QStringLiteral("2"));
    QCOMPARE(tab.lExFoldersShow->text(), QStringLiteral("1"));
    QVERIFY(tab.btnExStart->isEnabled());
    QVERIFY(tab.btnExRemove->isEnabled());
    QVERIFY(saveJob.isEnabled());
    jobs.GetJob(0)->SetStatus("Active");
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Active"));
    jobs.RemoveByImage(image);
    // As the Remove command does after the model's removal.
    tab.lvISOExtractSelectItem();
    QCOMPARE(tab.lvISOExtract->Count(), 0);
    QCOMPARE(tab.lExTotalISOsShow->text(), QStringLiteral("0"));
    QCOMPARE(tab.lExTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!tab.btnExStart->isEnabled());
    QVERIFY(!saveJob.isEnabled());
    QVERIFY(tab.lExXBETitleShow->text().isEmpty());
    QVERIFY(boxes.Boxes().empty());
  }

  void eachRowFollowsItsOwnJob() {
    TTempDir dir("extract-rows");
    TxISOHolder jobs;
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    QAction saveJob(nullptr);
    TExtractionTab tab(jobs, popup, &saveJob);
    tab.WireModel();
    std::string first = BuildSmallImage(dir, "first"), second = BuildSmallImage(dir, "second");
    jobs.AddImage(first, dir / "a/");
    jobs.AddImage(second, dir / "b/");
    TxISO* secondJob = jobs.GetJob(1);
    // The first job goes; the row left is the second's and still takes its status.
    jobs.Delete(0);
    QCOMPARE(tab.lvISOExtract->Count(), 1);
    QTreeWidgetItem* row = tab.lvISOExtract->Row(0);
    QCOMPARE(TListView::JobOf<TxISO>(row), secondJob);
    QCOMPARE(TListView::SubItem(row, 0), QString::fromStdString(second));
    secondJob->SetStatus("Finished");
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Finished"));
  }
};

ZT_QTEST(TExtractionTabTest)

#include "ExtractionTab_test.moc"

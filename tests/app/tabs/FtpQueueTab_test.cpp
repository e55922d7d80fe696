// The FTP tab: rows mirror the transfer queue, each holding its job.
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/tabs/FtpQueueTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "transfer/uFTP.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

class TFtpQueueTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheQueue() {
    TTempDir dir("ftp-tab");
    TFTPFileListHolder jobs;
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    QAction saveJob(nullptr);
    TFtpQueueTab tab(jobs, popup, &saveJob);
    tab.WireModel();
    tab.lvFTPSelectItem();
    QVERIFY(!tab.btnFTPTransfer->isEnabled());
    std::string game = dir / "Halo";
    std::filesystem::create_directories(game);
    std::filesystem::resize_file(dir.Write("Halo/big.bin", ""), 700ull << 20);

    jobs.AddJob(game, "/E/games/Halo/");
    QCOMPARE(tab.lvFTP->Count(), 1);
    QTreeWidgetItem* row = tab.lvFTP->Row(0);
    QCOMPARE(row->text(0), QString::fromStdString(jobs.GetJob(0)->Path));
    QCOMPARE(TListView::SubItem(row, 0), QStringLiteral("/E/games/Halo/"));
    QCOMPARE(TListView::SubItem(row, 1), QStringLiteral("700.00 MB"));
    QCOMPARE(TListView::JobOf<TFTPFileList>(row), jobs.GetJob(0));
    QVERIFY(!row->isSelected());
    QCOMPARE(tab.lFTPTotalFTPsShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lFTPTotalSizeShow->text(), QStringLiteral("700.00 MB"));
    QVERIFY(tab.btnFTPTransfer->isEnabled());
    QVERIFY(!tab.btnFTPEdit->isEnabled());
    QVERIFY(saveJob.isEnabled());
    jobs.GetJob(0)->OnStatus(jobs.GetJob(0)->Path, "/E/games/Halo/", "Finished");
    QCOMPARE(TListView::SubItem(row, 2), QStringLiteral("Finished"));
    tab.lvFTP->SelectRow(row, true);
    QCOMPARE(tab.lFTPFilesShow->text(), QStringLiteral("1"));
    QVERIFY(tab.btnFTPEdit->isEnabled());
    jobs.RemoveByPath(jobs.GetJob(0)->Path);
    QCOMPARE(tab.lvFTP->Count(), 0);
    QCOMPARE(tab.lFTPTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!tab.btnFTPTransfer->isEnabled());
    QVERIFY(!saveJob.isEnabled());
  }
};

ZT_QTEST(TFtpQueueTabTest)

#include "FtpQueueTab_test.moc"

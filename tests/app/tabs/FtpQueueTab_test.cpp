// The FTP tab: rows mirror the transfer queue, each holding its job; Start runs the queue.
#include "support/FtpSettingsScope.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/progress/ProgressWindow.h"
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

  void startRunsTheQueueAndReportsHowItEnded() {
    TProgressWindow::DefaultStartDelayMs = 0;
    TTempDir dir("ftp-tab");
    TTempDir root("pyftp");
    std::filesystem::create_directories(root / "E/games");
    TPyFtpServer server(root.Path());
    TFTPFileListHolder jobs;
    TPopupMenu popup(QStringLiteral("PopupMenu2"));
    QAction saveJob(nullptr);
    TFtpQueueTab tab(jobs, popup, &saveJob);
    tab.WireModel();
    dir.Write("Demo/default.xbe", "bytes");
    jobs.AddJob(dir / "Demo", "/E/games/");
    // a failure's message comes from the window alone; the tab adds nothing to it
    struct {
      int port;
      TMsgKind kind;
      const char* shown;
    } cases[] = {{server.Port(), TMsgKind::Information, "FTP Finished"},
                 {1, TMsgKind::Error, "Connection refused"}};
    for (const auto& c : cases) {
      TScriptedMessageBox boxes;
      TFtpSettingsScope settings(c.port, server.User, server.Password);
      tab.btnFTPTransfer->click();
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, c.kind);
      QVERIFY2(boxes.Last().text.find(c.shown) != std::string::npos, boxes.Last().text.c_str());
    }
    QCOMPARE(ReadWholeFile(root / "E/games/Demo/default.xbe"), std::string("bytes"));
    QCOMPARE(TListView::SubItem(tab.lvFTP->Row(0), 2), QStringLiteral("Finished"));
  }
};

ZT_QTEST(TFtpQueueTabTest)

#include "FtpQueueTab_test.moc"

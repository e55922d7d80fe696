// The FTP explorer tab against pyftpdlib (connect, walk, make, rename, move, delete, and drops both
// ways through the transfer window) and against the scripted server (the wire order of a recursive
// delete, "." and "..", a connection lost in the middle of a file, a console that stops answering).
#include "support/AspiVirtual.h"
#include "support/CaptionCheck.h"
#include "support/FakeFtpServer.h"
#include "support/FtpSettingsScope.h"
#include "support/FtpTestFiles.h"
#include "support/ModalDriver.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/fFTPExpSelect.h"
#include "app/progress/ProgressWindow.h"
#include "app/shell/fMain.h"
#include "app/tabs/FtpExplorerTab.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PageControl.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/FtpClient.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Started by the first call and kept until the program ends, so the tests on the real server share
// one root. Each of them works in a subfolder of its own ("walk", "drops", "shot") and clears it
// first; a new test should do the same, or the captions it compares will depend on what ran
// before.
TPyFtpServer& Server() {
  static TPyFtpServer server(FreshTestFolder("explorer-tab-root"));
  return server;
}

// The tab over its own client, as the main window sets the client up.
struct TExplorer {
  // Tab is built from Client and Pictures, so both must stay declared above it: members are
  // constructed in the order of declaration and destroyed in reverse.
  TFtpClient Client;
  TImageList Pictures = MakeImageList2();
  TFtpExplorerTab Tab{Client, Pictures};
  // The client takes its port and login from Config.FTP here and now, so a test must create its
  // TFtpSettingsScope before its TExplorer. The read time-out is set after ApplyFTPConfig, so that
  // the ten seconds stand whatever that call sets.
  TExplorer() {
    ApplyFTPConfig(Config.FTP, Client);
    Client.ReadTimeoutMs = 10000;
  }
  QTreeWidgetItem* Row(const QString& caption) { return Tab.lvFTPExplore->FindCaption(caption); }
  QStringList Captions() {
    QStringList out;
    for (int i = 0; i < Tab.lvFTPExplore->Count(); ++i) out << Tab.lvFTPExplore->Row(i)->text(0);
    return out;
  }
  // A failed QVERIFY2 returns from this helper only. The test is marked as failed but its body
  // goes on, with the selection as it was.
  void Select(const QString& caption) {
    QTreeWidgetItem* row = Row(caption);
    QVERIFY2(row, qPrintable(caption));
    Tab.lvFTPExplore->SelectRow(row, true);
  }
};

// Answers the name prompt with Text (Ok) once it opens.
void AnswerPrompt(const QString& text, bool ok = true) {
  // Must be called before the click that opens the prompt, because that click does not return
  // until the prompt is closed. The lambda runs after this function has returned, so it copies
  // text and ok instead of referring to them.
  WhenModal<TfFTPExpSelect>([=](TfFTPExpSelect& d) {
    d.findChild<QLineEdit*>(QStringLiteral("eNew"))->setText(text);
    d.findChild<QPushButton*>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
  });
}

// One line of a Unix-style directory listing. Line("x", true) gives "drw-r--r--   1 u g 4 Dec 21
// 00:50 x" and a line end; the leading "d" or "-" is what tells a folder from a file.
std::string Line(const std::string& name, bool folder = false, int size = 4) {
  return std::string(folder ? "d" : "-") + "rw-r--r--   1 u g " + std::to_string(size) + " Dec 21 00:50 " +
         name + "\r\n";
}

// The commands of a transcript that change something.
QStringList Changes(TFakeFtpServer& server) {
  // The order of the transcript is kept, since the tests compare sequences. The prefix "RN" takes
  // in both halves of a rename, RNFR and RNTO, while logins, folder changes and listings drop out.
  QStringList out;
  for (const std::string& line : server.Transcript()) {
    const QString l = QString::fromStdString(line);
    if (l.startsWith(QLatin1String("DELE")) || l.startsWith(QLatin1String("RMD")) ||
        l.startsWith(QLatin1String("MKD")) || l.startsWith(QLatin1String("RN")))
      out << l;
  }
  return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before the
// rest. What that one sets is global and holds for all the tests here: the message texts are
// compared word for word, so the language has to be fixed.
class TFtpExplorerTabTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    TProgressWindow::DefaultStartDelayMs = 0;
    Lang.SetEnglish();
  }

  void connectWalkMakeRenameMoveAndDelete() {
    const fs::path root = fs::path(Server().Root()) / "walk";
    fs::remove_all(root);
    WriteFile(root / "Games/a.bin", "a");
    WriteFile(root / "Games/x/b.bin", "b");
    WriteFile(root / "top.txt", "top");
    TFtpSettingsScope settings(Server().Port(), Server().User, Server().Password);
    TExplorer e;
    TFtpExplorerTab& t = e.Tab;
    QVERIFY(t.btnFTPExpConnect->isEnabled());
    QVERIFY(!t.btnFTPExpDisconnect->isEnabled());
    QVERIFY(!t.eFTPExpDir->isEnabled());

    t.btnFTPExpConnectClick();
    QVERIFY(!t.btnFTPExpConnect->isEnabled());
    QVERIFY(t.btnFTPExpDisconnect->isEnabled());
    QVERIFY(t.eFTPExpDir->isEnabled());
    // This moves the client behind the tab's back, so the path box and the rows are right only
    // after ListRemoteFolder has run.
    e.Client.ChangeDir("/walk");
    t.ListRemoteFolder();
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/walk"));
    QCOMPARE(e.Captions(), (QStringList{"Games", "top.txt"}));
    QTreeWidgetItem* top = e.Row(QStringLiteral("top.txt"));
    // SubItem counts from the column after the caption: 0 is the size, 2 the rights. The file
    // holds 3 bytes and the size is shown in whole kb, hence "0 kb". Sub-item 1 depends on when
    // the file was written, so it is only checked for not being empty.
    QCOMPARE(TListView::SubItem(top, 0), QStringLiteral("0 kb"));
    QCOMPARE(TListView::SubItem(top, 2), QStringLiteral("rw-r--r--"));
    QVERIFY(!TListView::SubItem(top, 1).isEmpty());
    QVERIFY(TFtpExplorerTab::IsFolderRow(e.Row(QStringLiteral("Games"))));
    QVERIFY(!TFtpExplorerTab::IsFolderRow(top));

    // walk in, and up again; a double-click on a file only lists again
    e.Select(QStringLiteral("Games"));
    t.lvFTPExploreDblClick();
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/walk/Games"));
    QCOMPARE(e.Captions(), (QStringList{"a.bin", "x"}));
    e.Select(QStringLiteral("a.bin"));
    t.lvFTPExploreDblClick();
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/walk/Games"));
    t.btnFTPExpDirFTPUpClick();
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/walk"));

    // make a folder; a blank name and Cancel do nothing
    AnswerPrompt(QStringLiteral("  New  "));
    t.pmFTPExpMakefolderClick();
    QVERIFY(fs::is_directory(root / "New"));
    QCOMPARE(e.Captions(), (QStringList{"Games", "New", "top.txt"}));
    AnswerPrompt(QStringLiteral("   "));
    t.pmFTPExpMakefolderClick();
    // The text is a usable name, so only the Cancel button can be what keeps the folder from being
    // made.
    AnswerPrompt(QStringLiteral("Other"), false);
    t.pmFTPExpMakefolderClick();
    QCOMPARE(e.Captions(), (QStringList{"Games", "New", "top.txt"}));

    // rename in place: the row keeps its new caption
    e.Row(QStringLiteral("New"))->setText(0, QStringLiteral("Renamed"));
    QVERIFY(fs::is_directory(root / "Renamed"));
    QVERIFY(!fs::exists(root / "New"));
    QVERIFY(e.Row(QStringLiteral("Renamed")));
    // The name kept for the row must move on together with the caption; a stale one would make
    // later commands ask for "New", which no longer exists.
    QCOMPARE(TFtpExplorerTab::RowName(e.Row(QStringLiteral("Renamed"))), std::string("Renamed"));
    // a rename the server refuses lists again and says why
    {
      // "Games" exists and still holds a.bin and x, so a folder cannot be renamed onto it. The row
      // already shows the wrong caption by then, and listing again is what brings "Renamed" back.
      TScriptedMessageBox boxes;
      e.Row(QStringLiteral("Renamed"))->setText(0, QStringLiteral("Games"));
      QCOMPARE(boxes.Boxes().size(), size_t(1));
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QCOMPARE(e.Captions(), (QStringList{"Games", "Renamed", "top.txt"}));
    }

    // move into the folder the prompt names; a blank answer does nothing
    e.Select(QStringLiteral("Renamed"));
    AnswerPrompt(QStringLiteral("   "));
    t.pmFTPExpMoveClick();
    QVERIFY(fs::is_directory(root / "Renamed"));
    // Selected once more, so that the second try does not rest on the selection having survived
    // the first.
    e.Select(QStringLiteral("Renamed"));
    // The prompt takes the folder to move into, not the new path: "/walk/Games" puts the folder at
    // "/walk/Games/Renamed", and its row leaves the pane.
    AnswerPrompt(QStringLiteral("/walk/Games"));
    t.pmFTPExpMoveClick();
    QVERIFY(fs::is_directory(root / "Games/Renamed"));
    QCOMPARE(e.Captions(), (QStringList{"Games", "top.txt"}));

    // the popup: what can be done on the selected row
    e.Select(QStringLiteral("top.txt"));
    t.pmFTPExplorePopup();
    QVERIFY(t.pmFTPExpMakefolder->isEnabled() && t.pmFTPExpRefresh->isEnabled());
    QVERIFY(t.pmFTPExpRename->isEnabled() && t.pmFTPExpDelete->isEnabled() && t.pmFTPExpMove->isEnabled());

    // delete a file, then the folder tree, each after the question
    {
      // The answers are used up in order: Yes and OK for the file (question, then "Remove
      // Finished"), No for the first try at the folder, Yes and OK for the second. That makes the
      // five boxes counted below.
      TScriptedMessageBox boxes({idYes, idOK, idNo, idYes, idOK});
      t.pmFTPExpDeleteClick();
      QVERIFY(!fs::exists(root / "top.txt"));
      QCOMPARE(boxes.Texts(), (std::vector<std::string>{"\"/walk/top.txt\" Remove?", "Remove Finished"}));
      e.Select(QStringLiteral("Games"));
      t.pmFTPExpDeleteClick();  // No
      QVERIFY(fs::exists(root / "Games/x/b.bin"));
      e.Select(QStringLiteral("Games"));
      t.pmFTPExpDeleteClick();
      QVERIFY(!fs::exists(root / "Games"));
      QCOMPARE(boxes.Boxes().size(), size_t(5));
      // Deleting a tree means walking down into it, so the client has to be back in the folder it
      // started from. Everything made in this test is gone by now, so the list is empty.
      QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/walk"));
      QVERIFY(e.Captions().isEmpty());
    }

    t.btnFTPExpDisconnectClick();
    QVERIFY(t.btnFTPExpConnect->isEnabled());
    QVERIFY(!t.btnFTPExpDisconnect->isEnabled());
    QVERIFY(t.eFTPExpDir->text().isEmpty() && !t.eFTPExpDir->isEnabled());
    t.pmFTPExplorePopup();
    QVERIFY(!t.pmFTPExpMakefolder->isEnabled() && !t.pmFTPExpRefresh->isEnabled());
    // the up button and Disconnect do nothing while disconnected
    t.btnFTPExpDirFTPUpClick();
    t.btnFTPExpDisconnectClick();
  }

  void deleteOrderDotsAndMoveTargetOnTheWire() {
    TFakeFtpServer server;
    server.SetListing("/", Line(".", true) + Line("..", true) + Line("Games", true) + Line("Demo"));
    server.SetListing("/Games", Line(".", true) + Line("..", true) + Line("a.bin") + Line("x", true));
    server.SetListing("/Games/x", Line(".", true) + Line("..", true) + Line("b.bin"));
    TFtpSettingsScope settings(server.Port(), server.User, server.Password);
    TExplorer e;
    e.Tab.btnFTPExpConnectClick();
    // The server lists Games before Demo. The pane sorts by name and does not put folders first,
    // so the file Demo stands above the folder Games.
    QCOMPARE(e.Captions(), (QStringList{".", "..", "Demo", "Games"}));

    // "." and ".." are folder rows but cannot be renamed, moved or deleted
    for (const QString& dots : {QStringLiteral("."), QStringLiteral("..")}) {
      e.Select(dots);
      QVERIFY(TFtpExplorerTab::IsFolderRow(e.Row(dots)));
      e.Tab.pmFTPExplorePopup();
      QVERIFY(!e.Tab.pmFTPExpDelete->isEnabled() && !e.Tab.pmFTPExpRename->isEnabled() &&
              !e.Tab.pmFTPExpMove->isEnabled());
      QVERIFY(!(e.Row(dots)->flags() & Qt::ItemIsEditable));
      // A Yes lies ready, so a question asked by mistake would be answered and the delete would go
      // through to the server. The handlers are called although their menu items are disabled:
      // they have to refuse the two names themselves.
      TScriptedMessageBox boxes({idYes});
      e.Tab.pmFTPExpDeleteClick();
      e.Tab.pmFTPExpMoveClick();
      QVERIFY(boxes.Boxes().empty());
    }
    QVERIFY(Changes(server).isEmpty());

    {
      TScriptedMessageBox boxes({idYes});
      e.Select(QStringLiteral("Games"));
      e.Tab.pmFTPExpDeleteClick();
      // The subfolder is emptied and removed before the file beside it, although a.bin is listed
      // first, and each folder goes only once it is empty. The names are relative, so every
      // command needs the right current folder: /Games/x for b.bin, then up to /Games for "RMD x".
      // Following "." or ".." here would send the walk in circles or out of the tree.
      QCOMPARE(Changes(server), (QStringList{"DELE b.bin", "RMD x", "DELE a.bin", "RMD Games"}));
    }
    // Without this the four commands of the delete would still head the list compared below.
    server.ClearTranscript();
    AnswerPrompt(QStringLiteral("New"));
    e.Tab.pmFTPExpMakefolderClick();  // the server answers 257
    e.Select(QStringLiteral("Demo"));
    // The row's name is appended to the folder given: "/E/apps" and "Demo" become "RNTO
    // /E/apps/Demo". RNFR carries the bare name, which the server takes relative to the current
    // folder.
    AnswerPrompt(QStringLiteral("/E/apps"));
    e.Tab.pmFTPExpMoveClick();
    QCOMPARE(Changes(server), (QStringList{"MKD New", "RNFR Demo", "RNTO /E/apps/Demo"}));
  }

  void dropsCopyBothWaysAndComeBackToTheFolder() {
    const fs::path root = fs::path(Server().Root()) / "drops";
    fs::remove_all(root);
    WriteFile(root / "Console/c1.bin", std::string(70000, 'c'));
    WriteFile(root / "Console/sub/c2.bin", "c2");
    TTempDir local("explorer-local");
    WriteFile(local / "Game/default.xbe", std::string(200000, 'x'));
    WriteFile(local / "Game/media/m.bik", "movie");
    WriteFile(local / "single.bin", "single");
    TFtpSettingsScope settings(Server().Port(), Server().User, Server().Password);
    TExplorer e;
    TFtpExplorerTab& t = e.Tab;
    t.SetLocalFolder(QString::fromStdString(local.Path()));
    QCOMPARE(t.LocalFolder(), QString::fromStdString(local.Path()));
    t.btnFTPExpConnectClick();
    e.Client.ChangeDir("/drops");
    t.ListRemoteFolder();
    // No mouse drag takes place. The press handler gets the entry that would be under the pointer,
    // and the drop handler called afterwards works on what that press recorded.
    auto drag = [&](const std::string& name) {
      t.ShellListView1MouseDown(t.ShellModel->index(QString::fromStdString(local / name)));
    };

    // answered No: nothing goes, and the pane is back in its folder on a fresh login
    drag("Game");
    {
      TScriptedMessageBox boxes({idNo});
      t.lvFTPExploreDragDrop();
      // For an upload the question names the full target, the console folder joined with the
      // dragged name. The question for a download further down names only the local folder that
      // receives the item.
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Do you want to transfer \"" + local / "Game" +
                                                       "\"\rTo \"/drops/Game\" ?"});
    }
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/drops"));
    QVERIFY(!fs::exists(root / "Game"));

    // the dragged folder goes, though a file is selected
    t.ShellListView1->setCurrentIndex(t.ShellModel->index(QString::fromStdString(local / "single.bin")));
    drag("Game");
    {
      TScriptedMessageBox boxes({idYes, idOK});
      t.lvFTPExploreDragDrop();
      QCOMPARE(boxes.Texts().back(), std::string("Finished"));
    }
    QCOMPARE(ReadFile(root / "Game/default.xbe"), std::string(200000, 'x'));
    QCOMPARE(ReadFile(root / "Game/media/m.bik"), std::string("movie"));
    QCOMPARE(t.eFTPExpDir->text(), QStringLiteral("/drops"));
    QVERIFY(e.Row(QStringLiteral("Game")));

    // a console folder down into the local folder
    t.lvFTPExploreMouseDown(e.Row(QStringLiteral("Console")));
    QCOMPARE(t.DragCaption(), std::string("Console"));
    {
      TScriptedMessageBox boxes({idYes, idOK});
      t.ShellListView1DragDrop();
      QCOMPARE(boxes.Texts().front(),
               "Do you want to transfer \"/drops/Console\"\rTo \"" + local.Path() + "\" ?");
    }
    QCOMPARE(ReadFile(local / "Console/c1.bin"), std::string(70000, 'c'));
    QCOMPARE(ReadFile(local / "Console/sub/c2.bin"), std::string("c2"));

    // again: the files there are asked about, Yes to all covers the rest
    WriteFile(root / "Console/c1.bin", "new c1");
    WriteFile(root / "Console/sub/c2.bin", "new c2");
    t.lvFTPExploreMouseDown(e.Row(QStringLiteral("Console")));
    QStringList asked;
    // The overwrite question is a real QMessageBox and does not pass through TScriptedMessageBox,
    // so it needs its own answer. The lambda refers to asked, which is filled during the drop. One
    // entry in it for two existing files shows that Yes to all was carried into the subfolder.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      asked << box.text();
      box.button(QMessageBox::YesToAll)->click();
    });
    {
      TScriptedMessageBox boxes({idYes, idOK});
      t.ShellListView1DragDrop();
    }
    QCOMPARE(asked, QStringList{QString::fromStdString("\"" + local / "Console/c1.bin" +
                                                       "\"\nallready exists overwrite ?")});
    QCOMPARE(ReadFile(local / "Console/c1.bin"), std::string("new c1"));
    QCOMPARE(ReadFile(local / "Console/sub/c2.bin"), std::string("new c2"));

    // a single file up
    drag("single.bin");
    {
      TScriptedMessageBox boxes({idYes, idOK});
      t.lvFTPExploreDragDrop();
    }
    QCOMPARE(ReadFile(root / "single.bin"), std::string("single"));
    QVERIFY(e.Row(QStringLiteral("single.bin")));

    // drags from outside the two lists are not taken
    QMimeData mime;
    // An event made by hand has no source widget, just like a drag from another program. Item
    // views take their drops on the viewport, so that is where it is sent.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    TScriptedMessageBox boxes;
    QApplication::sendEvent(t.lvFTPExplore->viewport(), &drop);
    QApplication::sendEvent(t.ShellListView1->viewport(), &drop);
    // Gives the event loop a turn, so that a transfer put off until after the drop event would
    // show its question before the check.
    QTest::qWait(20);
    QVERIFY(boxes.Boxes().empty());
    // Each pane accepts drags from the other one only: a null source is foreign, and a list
    // dropped on itself is refused too.
    QVERIFY(!t.lvFTPExploreDragOver(nullptr) && !t.lvFTPExploreDragOver(t.lvFTPExplore));
    QVERIFY(t.lvFTPExploreDragOver(t.ShellListView1) && t.ShellListView1DragOver(t.lvFTPExplore));
  }

  void aConnectionLostInAFileNamesItAndThePaneComesBack() {
    TFakeFtpServer server;
    const std::string big(1 << 20, 'b');
    server.SetListing("/", Line("G", true));
    // The listed sizes, 1 and 1048576 bytes, match the contents served, so the break in the middle
    // of b.bin is the only thing wrong.
    server.SetListing("/G", Line("a.bin", false, 1) + Line("b.bin", false, int(big.size())));
    server.SetFile("/G/a.bin", "A");
    server.SetFile("/G/b.bin", big);
    server.Handler = TFakeFtpServer::DropInTheMiddleOf("b.bin", big);
    TTempDir local("explorer-lost");
    WriteFile(local / "G/b.bin", "the user's b");
    TFtpSettingsScope settings(server.Port(), server.User, server.Password);
    TExplorer e;
    e.Tab.SetLocalFolder(QString::fromStdString(local.Path()));
    e.Tab.btnFTPExpConnectClick();
    e.Tab.lvFTPExploreMouseDown(e.Row(QStringLiteral("G")));
    // Answers the overwrite question for b.bin with Yes, so the user's copy is not spared simply
    // because the transfer was told to skip it.
    WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    {
      TScriptedMessageBox boxes({idYes});
      e.Tab.ShellListView1DragDrop();
      // The transfer question and the error. The overwrite question is not counted, as it is a
      // QMessageBox of its own.
      QCOMPARE(boxes.Boxes().size(), size_t(2));
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // text begins with the quoted path of the lost file.
      QVERIFY2(boxes.Last().text.rfind("\"/G/b.bin\" ", 0) == 0, boxes.Last().text.c_str());
    }
    QCOMPARE(ReadFile(local / "G/a.bin"), std::string("A"));
    // Yes to overwriting gives up the old file only in exchange for a complete new one. The count
    // of two entries that follows shows that no partial download is left beside them.
    QCOMPARE(ReadFile(local / "G/b.bin"), std::string("the user's b"));
    QCOMPARE(int(std::distance(fs::directory_iterator(local / "G"), fs::directory_iterator())), 2);
    // logged in again and showing the folder it was in
    QCOMPARE(server.Sessions(), 2);
    QVERIFY(e.Tab.btnFTPExpDisconnect->isEnabled());
    QCOMPARE(e.Captions(), QStringList{"G"});
  }

  void theReconnectGivesUpByTheTimeoutAndConnectTriesAgain() {
    TFakeFtpServer server;
    server.SetListing("/", Line("a.bin"));
    TFtpSettingsScope settings(server.Port(), server.User, server.Password);
    TExplorer e;
    e.Tab.btnFTPExpConnectClick();
    // the next login meets a console that takes the connection and never greets; only that one gets
    // the shortest time-out, the logins that must work keep the longer one on a busy machine
    TTcpListener silent = TTcpListener::Listen("127.0.0.1", 0);
    // The open connection is not touched by this; the port counts from the next login on.
    e.Client.Port = silent.Port();
    const int standard = Config.FTP.Timeout;
    Config.FTP.Timeout = 1;
    e.Tab.lvFTPExploreMouseDown(e.Row(QStringLiteral("a.bin")));
    {
      // Even when the answer is No the tab logs in again after the question, so no file has to be
      // transferred to reach the reconnect.
      TScriptedMessageBox boxes({idNo});
      QElapsedTimer clock;
      clock.start();
      QVERIFY_THROWS_EXCEPTION(EZevroError, e.Tab.ShellListView1DragDrop());
      QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
    // A failed reconnect must leave the tab as after Disconnect, with no rows from the old session
    // and with Connect ready for another try.
    QVERIFY(e.Tab.btnFTPExpConnect->isEnabled());
    QVERIFY(e.Captions().isEmpty());
    Config.FTP.Timeout = standard;
    e.Client.Port = server.Port();
    e.Tab.btnFTPExpConnectClick();
    QCOMPARE(e.Captions(), QStringList{"a.bin"});
  }

  // Both panes filled, in the main window at its default and at its smallest size.
  void bothPanesFilledInTheWindow() {
    const fs::path root = fs::path(Server().Root()) / "shot";
    fs::remove_all(root);
    WriteFile(root / "E/games/Halo 2/default.xbe", std::string(3 << 20, 'x'));
    WriteFile(root / "E/games/Halo 2/media/intro.bik", std::string(12 << 20, 'm'));
    WriteFile(root / "E/games/Halo 2/readme.txt", "read me");
    WriteFile(root / "E/games/Halo 2/save.dat", std::string(64 << 10, 's'));
    fs::create_directories(root / "E/games/Halo 2/music");
    TTempDir local("explorer-shot");
    WriteFile(local / "Halo 2/default.xbe", "x");
    WriteFile(local / "Fable.iso", std::string(1 << 20, 'f'));
    WriteFile(local / "notes.txt", "n");
    fs::create_directories(local / "Projects");
    TTempDir program("explorer-window");
    TfMain w(AppPaths::ForTest(program.Path()), NoDriveFactory());
    // after the window has read its (empty) settings
    TFtpSettingsScope settings(Server().Port(), Server().User, Server().Password);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window was built before these settings were in place, so its client has to be given them
    // by hand.
    ApplyFTPConfig(Config.FTP, *w.IdFTP1);
    TFtpExplorerTab& t = *w.tabFTPExplore;
    w.PageControl->setCurrentWidget(&t);
    t.btnFTPExpConnectClick();
    w.IdFTP1->ChangeDir("/shot/E/games/Halo 2");
    t.ListRemoteFolder();
    t.SetLocalFolder(QString::fromStdString(local.Path()));
    // QFileSystemModel reads folders in a thread of its own and the rows turn up later, so the
    // count is polled. The four are "Halo 2", "Projects", "Fable.iso" and "notes.txt".
    QTRY_COMPARE(t.ShellModel->rowCount(t.ShellListView1->rootIndex()), 4);
    // the local entries have their pictures as the console's do, also where the desktop has no icon theme
    for (int row = 0; row < 4; ++row) {
      const QModelIndex entry = t.ShellModel->index(row, 0, t.ShellListView1->rootIndex());
      QVERIFY2(!t.ShellModel->fileIcon(entry).isNull(), qPrintable(t.ShellModel->fileName(entry)));
    }
    // A window cannot be resized below its minimum, so asking for 1 by 1 yields the smallest size
    // it allows.
    for (const QSize size : {QSize(814, 509), QSize(1, 1)}) {
      w.resize(size);
      QTest::qWait(50);
      const QString tag = size.width() > 1 ? QStringLiteral("") : QStringLiteral("-min");
      w.grab().save(ScreenshotPath(QStringLiteral("tab-ftp-explorer") + tag));
      QStringList cut = CutOffCaptions(&t);
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
      // every column of the console list in sight, "Attrib" too
      QHeaderView* h = t.lvFTPExplore->header();
      // The right edge of the fourth column, measured in the viewport: a column starting at 300
      // and 60 wide needs 360 pixels. More than the viewport has would mean scrolling sideways to
      // see it.
      const int attrib = h->sectionViewportPosition(3) + h->sectionSize(3);
      QVERIFY2(attrib <= t.lvFTPExplore->viewport()->width(),
               qPrintable(QStringLiteral("%1 > %2").arg(attrib).arg(t.lvFTPExplore->viewport()->width())));
      // Being in sight is not enough: a column squeezed to a few pixels would pass the check
      // above, so it must also be as wide as its heading.
      QVERIFY(h->sectionSize(3) >= h->fontMetrics().horizontalAdvance(QStringLiteral("Attrib")));
    }
    t.btnFTPExpDisconnectClick();
  }
};

ZT_QTEST(TFtpExplorerTabTest)

#include "FtpExplorerTab_test.moc"

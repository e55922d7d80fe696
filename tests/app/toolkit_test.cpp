// The window layer: number texts, message boxes, the command guard, the report list, the file drop
// target, the path fields and the progress-window base.
#include "CaptionCheck.h"
#include "ScriptedDialogs.h"

#include "app/AppStyle.h"
#include "app/CommandGuard.h"
#include "app/Dialogs.h"
#include "app/FileDrop.h"
#include "app/IdleHook.h"
#include "app/NumberText.h"
#include "app/PathEdit.h"
#include "app/ProgressWindow.h"
#include "app/QtMessageBox.h"
#include "app/ReportList.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/ScriptedMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

namespace {

// A progress window whose work is a function given by the test.
class TTestProgress : public TProgressWindowBase {
 public:
  // Must be set before Execute: Run calls it unchecked, and calling an empty std::function throws.
  std::function<int(TTestProgress&)> Work;
  bool VisibleAtStart = false;
  using TProgressWindowBase::TProgressWindowBase;

 protected:
  int Run() override {
    // Noted before the work begins, so it tells whether the window was already up at that moment.
    VisibleAtStart = isVisible();
    return Work(*this);
  }
};

// Clicks the standard button of the message box that is up next.
void AnswerNextBox(QMessageBox::StandardButton button) {
  // Must be queued before the box is opened, because ShowMessageBox does not return until it is
  // answered. The timer fires inside the box's own event loop. The button is captured by value, as
  // this function has long returned by then. If no box is up or it lacks the button, nothing is
  // clicked.
  QTimer::singleShot(0, [button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && box->button(button)) box->button(button)->click();
  });
}

}  // namespace

// The slots run one after another in one process, so a test that installs its own message box
// handler puts the previous one back at its end.
class TToolkitTest : public QObject {
  Q_OBJECT
 private slots:
  void numberTextsIgnoreTheLocale() {
    struct Case {
      double value;
      const char* text;
    };
    // Two decimals, with the edges of rounding: 1048575.999 carries over into the whole number,
    // 2.675 is stored slightly below its written value and so gives 2.67, and -0.001 must not come
    // out as "-0.00".
    const Case cases[] = {{0, "0.00 MB"},     {1234.5, "1234.50 MB"},
                          {0.004, "0.00 MB"}, {1048575.999, "1048576.00 MB"},
                          {2.675, "2.67 MB"}, {-0.001, "0.00 MB"}};
    // German number format has a comma as decimal sign, so a formatter that followed the C locale
    // would give "1234,50 MB".
    setlocale(LC_ALL, "de_DE.UTF-8");
    for (const Case& c : cases)
      QCOMPARE(QString::fromStdString(FormatMB(c.value)), QString::fromLatin1(c.text));
    setlocale(LC_ALL, "C");
    QCOMPARE(QString::fromStdString(FormatMb(3.5)), QStringLiteral("3.50 Mb"));
    QCOMPARE(QString::fromStdString(FormatThousands(1234567)), QStringLiteral("1,234,567"));
    QCOMPARE(QString::fromStdString(FormatThousands(999)), QStringLiteral("999"));
    QCOMPARE(QString::fromStdString(FormatThousands(0)), QStringLiteral("0"));
  }

  void roundingHalvesToEven() {
    // A value exactly halfway goes to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2, 99.5
    // and 100.5 both to 100. 2.4999 is no half and rounds as usual.
    const double in[] = {0.5, 1.5, 2.5, 3.5, -2.5, 2.4999, 99.5, 100.5};
    const double out[] = {0, 2, 2, 4, -2, 2, 100, 100};
    for (size_t i = 0; i < std::size(in); ++i) QCOMPARE(RoundHalfEven(in[i]), out[i]);
  }

  void messageBoxFormFollowsKindAndButtons() {
    struct Case {
      TMsgKind kind;
      unsigned buttons;
      QMessageBox::Icon icon;
      QMessageBox::StandardButtons shown;
    };
    // The kind picks the icon and the button set picks the buttons. Yes and No appear only as a
    // pair without OK: with all four flags the box shows OK and Cancel, and Yes alone becomes OK.
    const Case cases[] = {
        {TMsgKind::Warning, mbOK, QMessageBox::Warning, QMessageBox::Ok},
        {TMsgKind::Error, mbOK, QMessageBox::Critical, QMessageBox::Ok},
        {TMsgKind::Information, mbOK, QMessageBox::Information, QMessageBox::Ok},
        {TMsgKind::Confirmation, mbYes | mbNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {TMsgKind::Custom, mbYes | mbNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {TMsgKind::Confirmation, mbYes | mbNo | mbOK | mbCancel, QMessageBox::Question,
         QMessageBox::Ok | QMessageBox::Cancel},
        {TMsgKind::Warning, mbYes, QMessageBox::Warning, QMessageBox::Ok},
    };
    for (const Case& c : cases) {
      TMsgBoxForm form = MessageBoxForm("t", c.kind, c.buttons, "");
      QCOMPARE(form.Icon, c.icon);
      QCOMPARE(form.Buttons, c.shown);
    }
    // Messages separate their lines with a carriage return, which the form turns into a newline;
    // the blank before it stays.
    TMsgBoxForm form = MessageBoxForm("\"a.iso\" \rRemove?", TMsgKind::Confirmation, mbYes | mbNo, "");
    QCOMPARE(form.Text, QStringLiteral("\"a.iso\" \nRemove?"));
    // An empty caption falls back to the program's name, a given one is used as it is.
    QCOMPARE(form.Caption, QStringLiteral("Zevro Tool 2"));
    QCOMPARE(MessageBoxForm("t", TMsgKind::Error, mbOK, "Progress").Caption, QStringLiteral("Progress"));
    // The numbers are those of the Windows message box: OK 1, Cancel 2, Yes 6, No 7.
    QCOMPARE(MessageBoxResult(QMessageBox::Ok), 1);
    QCOMPARE(MessageBoxResult(QMessageBox::Cancel), 2);
    QCOMPARE(MessageBoxResult(QMessageBox::Yes), 6);
    QCOMPARE(MessageBoxResult(QMessageBox::No), 7);
  }

  void realMessageBoxReturnsTheSystemCodes() {
    TQtMessageBoxUI ui;
    // The handler installed next is a local object, so the previous one has to be back in place
    // before this function ends or the pointer would dangle.
    IMessageBoxUI* previous = InstalledMessageBoxUI();
    InstallMessageBoxUI(&ui);
    AnswerNextBox(QMessageBox::Yes);
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idYes);
    AnswerNextBox(QMessageBox::No);
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idNo);
    AnswerNextBox(QMessageBox::Cancel);
    QCOMPARE(ShowMessageBox("Go?", TMsgKind::Information, mbOK | mbCancel), idCancel);
    // Escape on a question answers No.
    QTimer::singleShot(0, [] {
      if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idNo);
    InstallMessageBoxUI(previous);
  }

  void guardShowsErrorsButNotTheSilentAbort() {
    TScriptedMessageBox boxes;
    bool after = false;
    QVERIFY(!Guarded([&] {
      throw EZevroError("There is not enough free space on disk");
      // Never reached; the flag staying false shows that the throw ended the command at once.
      after = true;
    }));
    QVERIFY(!after);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(QString::fromStdString(boxes.Last().text),
             QStringLiteral("There is not enough free space on disk"));
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(boxes.Last().buttons, unsigned(mbOK));
    QVERIFY(!Guarded([] { Abort(); }));
    QVERIFY(!Guarded([] { throw std::out_of_range("index 9"); }));
    // The first error and the out_of_range make two. Abort lies between them and added none,
    // although Guarded returned false for it as well.
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QVERIFY(Guarded([] {}));

    // Through a connection: the click ends, the window lives on.
    QPushButton button;
    int runs = 0;
    // Guard wraps the function so that no exception travels through Qt's signal code, which does
    // not support that. The second click shows that the connection still works after the first
    // error.
    QObject::connect(&button, &QPushButton::clicked, &button, Guard([&] {
      ++runs;
      throw EZevroError("refused");
    }));
    button.click();
    button.click();
    QCOMPARE(runs, 2);
    QCOMPARE(QString::fromStdString(boxes.Last().text), QStringLiteral("refused"));
  }

  void reportListFindsAndReportsRows() {
    TListView list;
    list.SetCheckBoxes(true);
    list.SetColumns({{"Auto Patch", 70}, {"ISO", 100}, {"Size", 60, Qt::AlignRight}});
    // The first argument is the caption in column 0 and the rest are sub-items. SubItem(b, 0) is
    // therefore the tree's column 1, the ISO path.
    QTreeWidgetItem* a = list.AddRow(QString(), {"/i/A.iso", "1.00 MB"});
    QTreeWidgetItem* b = list.AddRow(QStringLiteral("Halo"), {"/i/b.iso", "2.00 MB"});
    QTreeWidgetItem* c = list.AddRow(QStringLiteral("halo"), {"/i/c.iso", "3.00 MB"});
    QCOMPARE(list.Count(), 3);
    QCOMPARE(TListView::SubItem(b, 0), QStringLiteral("/i/b.iso"));
    // The search is exact unless the second argument is true. Then "HALO" fits both "Halo" and
    // "halo", and the first row wins.
    QCOMPARE(list.FindCaption(QStringLiteral("halo")), c);
    QCOMPARE(list.FindCaption(QStringLiteral("HALO"), true), b);
    QCOMPARE(list.FindCaption(QStringLiteral("HALO")), nullptr);
    QCOMPARE(list.FindSubItem(0, QStringLiteral("/i/A.iso")), a);
    QCOMPARE(list.FindSubItem(0, QStringLiteral("/i/a.iso")), nullptr);
    QVERIFY(list.Selected() == nullptr);
    // The flag decides whether the row also becomes the current one. After c with true and b with
    // false, b alone is selected while the current item is still c.
    list.SelectRow(c, true);
    list.SelectRow(b, false);
    QCOMPARE(list.Selected(), b);
    QCOMPARE(int(list.SelectedRows().size()), 1);
    QCOMPARE(list.currentItem(), c);
    list.SetChecked(a, true);
    list.SetChecked(c, true);
    QCOMPARE(list.CheckedRows(), (std::vector<QTreeWidgetItem*>{a, c}));
    QCOMPARE(c->textAlignment(2) & Qt::AlignRight, int(Qt::AlignRight));
    // Deleting a ticked row takes it out of the ticked rows too. The pointer a is not used after
    // this.
    list.DeleteRow(a);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.CheckedRows(), (std::vector<QTreeWidgetItem*>{c}));

    TListView plain;
    plain.SetColumns({{"Source Folder", 100}});
    QTreeWidgetItem* row = plain.AddRow(QStringLiteral("/src"));
    // Without SetCheckBoxes the list has no ticks, so the request must have no effect instead of
    // making the row checkable.
    plain.SetChecked(row, true);
    QVERIFY(!plain.Checked(row));
    QVERIFY(!(row->flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!(row->flags() & Qt::ItemIsEditable));
  }

  void dropTargetHandsOverLocalPathsInOrder() {
    TListView list;
    list.resize(200, 100);
    list.show();
    TExDragDrop drop(&list, QStringLiteral("ddTest"));
    QVERIFY(list.viewport()->acceptDrops());

    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/Game 1.ISO")),
                   QUrl(QStringLiteral("http://x/y")), QUrl::fromLocalFile(QStringLiteral("/data/folder"))});
    QPoint at(20, 20);
    // Nothing takes the drops yet: the drag is refused.
    QDragEnterEvent unbound(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &unbound);
    QVERIFY(!unbound.isAccepted());

    // The spy is the first connection to Dropped, and that alone makes the target accept the same
    // drag it has just refused.
    QSignalSpy dropped(&drop, &TExDragDrop::Dropped);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &dropEvent);
    QCOMPARE(dropped.count(), 1);
    // The signal carries the number of paths, 2 of the 3 URLs: the http address is no local file
    // and is left out, and the other two keep their order.
    QCOMPARE(dropped.first().first().toInt(), 2);
    QCOMPARE(drop.Items, (QStringList{"/data/Game 1.ISO", "/data/folder"}));

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    // Refused for its content this time, since Dropped is still connected.
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    // The events only point at the data and do not own it, so it is freed here, after the last
    // event that uses it.
    delete data;
  }

  void pathFieldsBrowseThroughTheDialogs() {
    TScriptedDialogs dialogs;
    TPathEdit folder(TPathEdit::Folder);
    folder.InitialDir = QStringLiteral("/start");
    QSignalSpy after(&folder, &TPathEdit::AfterDialog);
    dialogs.answers << QStringLiteral("/chosen");
    folder.Button()->click();
    QCOMPARE(folder.text(), QStringLiteral("/chosen"));
    QCOMPARE(after.count(), 1);
    // Cancelled: the field keeps its text.
    folder.Browse();
    QCOMPARE(folder.text(), QStringLiteral("/chosen"));
    // InitialDir counts only while the field is empty. The second dialog starts at the folder
    // chosen by the first.
    QCOMPARE(dialogs.asked, (QStringList{"folder at /start", "folder at /chosen"}));

    TPathEdit file(TPathEdit::File);
    file.Filter = QStringLiteral("XDFS ISO (*.iso)|*.iso");
    // Read-only holds for typing; the dialog can still fill the field.
    file.SetTypingAllowed(false);
    QVERIFY(file.Edit()->isReadOnly());
    dialogs.answers << QStringLiteral("/i/a.iso");
    file.Browse();
    QCOMPARE(file.text(), QStringLiteral("/i/a.iso"));
    QVERIFY(dialogs.asked.last().startsWith(QStringLiteral("open XDFS ISO (*.iso)|*.iso")));

    // With its own handler the field runs no dialog.
    TPathEdit owned(TPathEdit::File);
    owned.SetOwnDialog(false);
    QSignalSpy clicked(&owned, &TPathEdit::ButtonClicked);
    int asked = int(dialogs.asked.size());
    owned.Button()->click();
    QCOMPARE(clicked.count(), 1);
    // Compared with the count taken before the click: the signal came, but no dialog was asked
    // for.
    QCOMPARE(int(dialogs.asked.size()), asked);
  }

  void filtersConvertToQtForm() {
    // Pairs of description and patterns become "description (patterns)", joined by two semicolons,
    // with the patterns separated by blanks. A description that already ends in its own patterns
    // does not get them twice.
    QCOMPARE(ToQtFilter(QStringLiteral("xbe files (*.xbe)|*.xbe")), QStringLiteral("xbe files (*.xbe)"));
    QCOMPARE(ToQtFilter(QStringLiteral("All|*.png;*.jpg|PNG|*.png")),
             QStringLiteral("All (*.png *.jpg);;PNG (*.png)"));
    QCOMPARE(ToQtFilter(QStringLiteral("default.xbe|default.xbe")),
             QStringLiteral("default.xbe (default.xbe)"));
    QCOMPARE(ToQtFilter(QStringLiteral("ISO Extraction job-file(*.ejf)|*.ejf")),
             QStringLiteral("ISO Extraction job-file(*.ejf)"));
    // What Qt's own dialog makes of them: the patterns it then lists files by.
    struct Case {
      const char* filter;
      QStringList patterns;
    };
    // Qt splits the text in the brackets at blanks, so "my game.xbe" would turn into two patterns.
    // The blank is replaced by "?", which matches any single character and keeps the name whole.
    const Case cases[] = {
        {"All (*.png;*.jpg)|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"All|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"my game.xbe|my game.xbe", {"my?game.xbe"}},
        {"ISO Extraction job-file(*.ejf)|*.ejf", {"*.ejf"}},
    };
    for (const Case& c : cases) {
      QFileDialog dialog;
      // Only Qt's own dialog contains the file system model whose name filters are read below.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      QStringList entries = ToQtFilter(QString::fromLatin1(c.filter)).split(QStringLiteral(";;"));
      dialog.setNameFilters(entries);
      dialog.selectNameFilter(entries.first());
      auto* model = dialog.findChild<QFileSystemModel*>();
      QVERIFY(model);
      QCOMPARE(model->nameFilters(), c.patterns);
    }
    // The index counts from 1, so 2 is the second pair. An index past the last pair gives an empty
    // string.
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png;*.jpg|PNG|*.png"), 2), QStringLiteral("*.png"));
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png"), 3), QString());
  }

  void progressWindowRunsOnceAndEndsOnlyAfterTheWork() {
    TScriptedMessageBox boxes;
    TTestProgress window;
    window.StartDelayMs = 0;
    int runs = 0;
    // The results are kept in variables and checked after Execute, because the test macros leave
    // with a plain return, which a function returning int cannot contain.
    bool stillUp = false, running = false;
    window.Work = [&](TTestProgress& w) {
      ++runs;
      running = w.Running();
      // Neither Escape, the close box nor a reject ends a running window.
      QTest::keyClick(&w, Qt::Key_Escape);
      w.close();
      w.reject();
      for (int i = 0; i < 5; ++i) w.Pump().Tick(nullptr, true);
      stillUp = w.isVisible();
      return int(TProgressWindowBase::mrOk);
    };
    // Execute hands back what the work returned, here mrOk, which is 1.
    QCOMPARE(window.Execute(), 1);
    QCOMPARE(runs, 1);
    QVERIFY(window.VisibleAtStart);
    QVERIFY(stillUp);
    QVERIFY(running);
    QVERIFY(!window.Running());
    QVERIFY(boxes.Boxes().empty());
  }

  void progressWindowShowsAnErrorBeforeItEnds() {
    // The error box comes while the window is still up.
    struct TProbe : IMessageBoxUI {
      QWidget* window = nullptr;
      std::vector<bool> upWhenShown;
      int Show(const std::string&, TMsgKind kind, unsigned, const std::string&) override {
        upWhenShown.push_back(kind == TMsgKind::Error && window->isVisible());
        return idOK;
      }
    } probe;
    IMessageBoxUI* previous = InstalledMessageBoxUI();
    InstallMessageBoxUI(&probe);
    TTestProgress failing;
    // Has to be set before Execute, since Show reads the pointer without a check.
    probe.window = &failing;
    failing.StartDelayMs = 0;
    failing.Work = [&](TTestProgress&) -> int { throw EZevroError("Cannot open file \"x.iso\"."); };
    // A failed run returns 2 after its message and an aborted one returns 3 without a message, so
    // the probe still counts a single box at the end.
    QCOMPARE(failing.Execute(), 2);
    QCOMPARE(probe.upWhenShown, std::vector<bool>{true});

    TTestProgress aborted;
    aborted.StartDelayMs = 0;
    aborted.Work = [](TTestProgress&) -> int { Abort(); };
    QCOMPARE(aborted.Execute(), 3);
    QCOMPARE(int(probe.upWhenShown.size()), 1);
    InstallMessageBoxUI(previous);
  }

  void pumpUpdatesAtMostEveryInterval() {
    TUiPump pump(1000);
    int updates = 0;
    auto update = [&] { ++updates; };
    // The first tick updates at once and the other 999 fall within the same interval, so they are
    // swallowed.
    for (int i = 0; i < 1000; ++i) pump.Tick(update);
    QCOMPARE(updates, 1);
    // The second argument forces an update before the interval is over, for a last state that must
    // not be lost.
    pump.Tick(update, true);
    QCOMPARE(updates, 2);
    QCOMPARE(pump.Pumps(), 2);
  }

  void idleRunsOnceAfterInputOrRequests() {
    TIdleHook hook;
    int runs = 0;
    hook.OnIdle = [&] { ++runs; };
    // A kick only asks for a later run. Nothing happens until events are processed, and both
    // requests then share one run.
    hook.Kick();
    hook.Kick();
    QCOMPARE(runs, 0);
    QApplication::processEvents();
    QCOMPARE(runs, 1);
    QWidget target;
    target.show();
    // The key and the mouse click are several events, each with press and release, yet they lead
    // to one more run. The hook was never told about this widget.
    QTest::keyClick(&target, Qt::Key_A);
    QTest::mouseClick(&target, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(runs, 2);
    // An error in the idle procedure is shown like any command's.
    TScriptedMessageBox boxes;
    hook.OnIdle = [] { throw EZevroError("idle failed"); };
    hook.Kick();
    QApplication::processEvents();
    QCOMPARE(int(boxes.Boxes().size()), 1);
  }

  void captionCheckFindsACutOffText() {
    QWidget root;
    auto* lay = new QVBoxLayout(&root);
    auto* fits = new QLabel(QStringLiteral("Files:"));
    auto* cut = new QPushButton(QStringLiteral("Ausgewählte extrahieren"));
    lay->addWidget(fits);
    lay->addWidget(cut);
    root.show();
    cut->setFixedWidth(30);
    // The new width reaches the button's geometry only once the layout has run, so events are
    // processed before the check.
    QApplication::processEvents();
    QStringList found = CutOffCaptions(&root);
    QCOMPARE(int(found.size()), 1);
    QVERIFY(found.first().contains(QStringLiteral("Ausgewählte extrahieren")));
  }
};

int main(int argc, char** argv) {
  // The application object must exist before a widget is made, and the style is applied before the
  // tests so that they run with the program's look. The result of qExec becomes the exit code,
  // which is 0 only if no test failed.
  QApplication app(argc, argv);
  ApplyAppStyle();
  TToolkitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "toolkit_test.moc"

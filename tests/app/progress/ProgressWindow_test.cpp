// The progress-window base: one run inside the modal loop, the display it offers the work, the abort
// question, the outcome's modal result, and the flat bars every progress window draws.
#include "support/QtTestMain.h"

#include "app/progress/ProgressWindow.h"
#include "app/progress/fExpProgress.h"
#include "app/progress/fFTPExpProgress.h"
#include "app/progress/fFTPProgress.h"
#include "app/progress/fISOProgress.h"
#include "app/progress/fMultigameProgress.h"
#include "platform/Errors.h"
#include "platform/FtpClient.h"
#include "support/ScriptedMessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A progress window whose work is a function given by the test, with one label, one bar and Abort.
class TTestProgress : public TProgressWindow {
 public:
  std::function<work::TWorkOutcome(TTestProgress&)> Work;
  bool VisibleAtStart = false;
  int Renders = 0;
  int AbortsConfirmed = 0;
  QLabel* lName;
  QProgressBar* prgTotal;
  QPushButton* btnAbort;

  TTestProgress() {
    StartDelayMs = 0;
    auto* lay = new QVBoxLayout(this);
    lName = new QLabel(this);
    lName->setObjectName(QStringLiteral("lName"));
    prgTotal = new QProgressBar(this);
    prgTotal->setObjectName(QStringLiteral("prgTotal"));
    prgTotal->setRange(0, 100);
    btnAbort = new QPushButton(QStringLiteral("Abort"), this);
    lay->addWidget(lName);
    lay->addWidget(prgTotal);
    lay->addWidget(btnAbort);
    ConnectAbort(btnAbort);
  }

 protected:
  work::TWorkOutcome Run() override {
    VisibleAtStart = isVisible();
    return Work(*this);
  }
  void Render() override { ++Renders; }
  void AbortConfirmed() override { ++AbortsConfirmed; }
};

}  // namespace

class TProgressWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void runsOnceAndEndsOnlyAfterTheWork() {
    TScriptedMessageBox boxes;
    TTestProgress window;
    int runs = 0;
    bool stillUp = false, running = false;
    window.Work = [&](TTestProgress& w) {
      ++runs;
      running = w.Running();
      // Neither Escape, the close box nor a reject ends a running window.
      QTest::keyClick(&w, Qt::Key_Escape);
      w.close();
      w.reject();
      for (int i = 0; i < 5; ++i) w.Pump(true);
      stillUp = w.isVisible();
      return work::TWorkOutcome::Finished();
    };
    QCOMPARE(window.Execute(), 1);
    QCOMPARE(runs, 1);
    QVERIFY(window.VisibleAtStart);
    QVERIFY(stillUp);
    QVERIFY(running);
    QVERIFY(!window.Running());
    QVERIFY(window.Outcome().IsFinished());
    QCOMPARE(window.Renders, 5);
    QVERIFY(boxes.Boxes().empty());
  }

  void outcomesGiveTheirModalResults() {
    // The error box comes while the window is still up; an abort shows nothing.
    struct TProbe : IMessageBoxUI {
      QWidget* window = nullptr;
      std::vector<std::string> shownWhileUp;
      int Show(const std::string& text, TMsgKind kind, unsigned, const std::string&) override {
        if (kind == TMsgKind::Error && window->isVisible()) shownWhileUp.push_back(text);
        return idOK;
      }
    } probe;
    IMessageBoxUI* previous = InstalledMessageBoxUI();
    InstallMessageBoxUI(&probe);
    struct Case {
      std::function<work::TWorkOutcome(TTestProgress&)> work;
      int result;
      const char* shown;  // the error shown, or null
    };
    const Case cases[] = {
        {[](TTestProgress&) -> work::TWorkOutcome { throw EZevroError("Cannot open file \"x.iso\"."); }, 2,
         "Cannot open file \"x.iso\"."},
        {[](TTestProgress&) { return work::TWorkOutcome::Failed("Error!"); }, 2, "Error!"},
        {[](TTestProgress&) -> work::TWorkOutcome { Abort(); }, 3, nullptr},
        {[](TTestProgress&) { return work::TWorkOutcome::Aborted(); }, 3, nullptr},
        {[](TTestProgress&) { return work::TWorkOutcome::Finished(); }, 1, nullptr},
    };
    for (const Case& c : cases) {
      probe.shownWhileUp.clear();
      TTestProgress w;
      probe.window = &w;
      w.Work = c.work;
      QCOMPARE(w.Execute(), c.result);
      QCOMPARE(probe.shownWhileUp, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    // A window that does not tell an abort apart gives Cancel for it.
    TTestProgress cancel;
    probe.window = &cancel;
    cancel.AbortedResult = TProgressWindow::mrCancel;
    cancel.Work = [](TTestProgress&) { return work::TWorkOutcome::Aborted(); };
    QCOMPARE(cancel.Execute(), 2);
    InstallMessageBoxUI(previous);
  }

  void abortIsAskedAndSeenByTheWork() {
    TScriptedMessageBox boxes;
    TTestProgress w;
    bool seenBeforeYes = true;
    w.Work = [&](TTestProgress& self) {
      // No: the run goes on untouched.
      boxes.Answer(idNo);
      self.btnAbort->click();
      seenBeforeYes = self.AbortRequested();
      boxes.Answer(idYes);
      self.btnAbort->click();
      work::ThrowIfAborted(self);
      return work::TWorkOutcome::Finished();
    };
    QCOMPARE(w.Execute(), 3);
    QVERIFY(!seenBeforeYes);
    QCOMPARE(w.AbortsConfirmed, 1);
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QCOMPARE(boxes.Last().text, std::string("Do you want to abort?"));
    QCOMPARE(boxes.Last().kind, TMsgKind::Confirmation);
    QCOMPARE(boxes.Last().buttons, unsigned(mbYes | mbNo));
  }

  void theDisplaySetsControlsByNameAndPacesItsPumps() {
    TScriptedMessageBox boxes;
    TTestProgress w;
    w.Work = [](TTestProgress& self) {
      self.SetCaption("Progress");
      // Names from images are text, never markup.
      self.SetLabel("lName", "<b>default.xbe</b>");
      self.SetLabel("lMissing", "ignored");
      self.SetBar("prgTotal", 250);
      for (int i = 0; i < 100000; ++i) self.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      for (int i = 0; i < 10000; ++i) self.Pump();
      return work::TWorkOutcome::Finished();
    };
    QCOMPARE(w.Execute(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(w.lName->text(), QStringLiteral("<b>default.xbe</b>"));
    QCOMPARE(w.lName->textFormat(), Qt::PlainText);
    QCOMPARE(w.prgTotal->value(), 100);
    // The first pump repaints and so does one after the pause; the flood in between hardly does.
    QVERIFY2(w.Pumps() >= 2 && w.Pumps() <= 10, qPrintable(QString::number(w.Pumps())));
  }

  void everyWindowDrawsItsBarsFlat() {
    // Half a bar is the highlight colour and the rest the base colour, without the style's shading.
    TFtpClient ftp;
    std::vector<std::unique_ptr<TProgressWindow>> windows;
    windows.push_back(std::make_unique<TTestProgress>());
    windows.push_back(std::make_unique<TfExpProgress>());
    windows.push_back(std::make_unique<TfFTPExpProgress>(ftp));
    windows.push_back(std::make_unique<TfFTPProgress>());
    windows.push_back(std::make_unique<TfISOProgress>());
    windows.push_back(std::make_unique<TfMultigameProgress>());
    for (const auto& w : windows) {
      w->show();
      const QList<QProgressBar*> bars = w->findChildren<QProgressBar*>();
      QVERIFY(!bars.isEmpty());
      for (QProgressBar* bar : bars) {
        bar->setRange(0, 100);
        bar->setValue(50);
        const QImage shot = bar->grab().toImage();
        const QString name =
            QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + bar->objectName();
        QVERIFY2(
            shot.pixelColor(shot.width() / 5, shot.height() / 2) == bar->palette().color(QPalette::Highlight),
            qPrintable(name));
        QVERIFY2(
            shot.pixelColor(shot.width() * 4 / 5, shot.height() / 2) == bar->palette().color(QPalette::Base),
            qPrintable(name));
      }
    }
  }
};

ZT_QTEST(TProgressWindowTest)

#include "ProgressWindow_test.moc"

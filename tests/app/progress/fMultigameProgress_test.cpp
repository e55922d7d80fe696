// The multigame image build window: a build of two game folders and a game image behind a menu root,
// run in the window with its bars and labels, Abort answered Yes and No, Escape and the close box
// refused while it runs, and the word it ends with for each outcome.
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"

#include "app/progress/fMultigameProgress.h"
#include "app/seams/LangText.h"
#include "core/uISOExtract.h"
#include "multigame/MultigameBuild.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

namespace {

// The window with a hook on every block the build reports.
class THookedBuild : public TfMultigameProgress {
 public:
  std::function<void(THookedBuild&, const work::TWorkProgress&)> OnBlock;
  void Progress(const work::TWorkProgress& p) override {
    TfMultigameProgress::Progress(p);
    if (OnBlock) OnBlock(*this, p);
  }
  QString Text(const char* name) const { return findChild<QLabel*>(QLatin1String(name))->text(); }
  int Bar(const char* name) const { return findChild<QProgressBar*>(QLatin1String(name))->value(); }
  void ClickAbort() { findChild<QPushButton*>(QStringLiteral("btnAbort"))->click(); }
};

// A menu root and three games: two folders and an image of a third.
struct TBuildFixture {
  TTempDir Dir{"multigame-window"};
  std::string Root = Dir / "root";
  std::vector<std::string> Games;
  std::string Image = Dir / "out/Multi Disc.iso";
  TBuildFixture() {
    Dir.Write("root/default.xbe", "menu");
    Dir.Write("out/.keep", "");
    Games.push_back(MakeGameFolder(Dir / "Alpha", u"Alpha", 600000));
    Games.push_back(MakeGameFolder(Dir / "Beta", u"Beta"));
    MakeGameFolder(Dir / "gamma-src", u"Gamma");
    Games.push_back(BuildImageOf(Dir / "gamma-src", Dir / "gamma.iso"));
  }
  TfMultigameProgress::TBuildWork Work() const {
    return [this](work::IWorkDisplay& display) {
      return uMultigame::BuildMultigameImage(Games, Root, Image, nullptr, nullptr, display);
    };
  }
};

}  // namespace

class TfMultigameProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void aBuildShowsItsProgressAndEndsFinished() {
    TBuildFixture f;
    TScriptedMessageBox boxes;
    THookedBuild w;
    bool refused = true, shot = false;
    QStringList files;
    w.OnBlock = [&](THookedBuild& self, const work::TWorkProgress& p) {
      if (files.isEmpty() || files.last() != self.Text("lCreatingfileShow"))
        files << self.Text("lCreatingfileShow");
      // Escape and the close box leave a running build alone.
      QTest::keyClick(&self, Qt::Key_Escape);
      self.close();
      refused = refused && self.isVisible();
      if (!shot && p.FileName.find("big.bin") != std::string_view::npos && p.FileDone > p.FileSize / 2) {
        shot = true;
        self.grab().save(ScreenshotPath(QStringLiteral("fMultigameProgress")));
      }
    };
    QCOMPARE(w.Execute(f.Image, f.Work()), 1);
    QVERIFY(refused);
    QVERIFY(shot);
    QCOMPARE(w.windowTitle(), QStringLiteral("Multigame ISO"));
    QCOMPARE(w.Text("lCreatingISOShow"), QStringLiteral("Multi Disc.iso"));
    QCOMPARE(w.Text("lCreatingISO"), QStringLiteral("Current ISO progress:"));
    QCOMPARE(w.Text("lCreatingFile"), QStringLiteral("Current File progress:"));
    QCOMPARE(w.Bar("pbOverallbar"), 100);
    QVERIFY(files.size() > 5);
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"\"" + f.Image + "\" Finished"}));
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    TxISO image;
    image.Open(f.Image);
    QVERIFY(image.Valid);
  }

  void abortAnsweredYesEndsTheBuildAndNoLetsItGoOn() {
    struct Case {
      int Answer;
      int Result;
      std::vector<std::string> Boxes;  // after the question; {} for the image's own word
    };
    const Case cases[] = {{idYes, 2, {"Do you want to abort?", "Aborted"}}, {idNo, 1, {}}};
    for (const Case& c : cases) {
      TBuildFixture f;
      TScriptedMessageBox boxes({c.Answer});
      THookedBuild w;
      bool asked = false;
      // Abort is pressed half way through the first game's big file.
      w.OnBlock = [&](THookedBuild& self, const work::TWorkProgress& p) {
        if (!asked && p.FileName.find("big.bin") != std::string_view::npos && p.FileDone > p.FileSize / 2) {
          asked = true;
          self.ClickAbort();
        }
      };
      QCOMPARE(w.Execute(f.Image, f.Work()), c.Result);
      QVERIFY(asked);
      const std::vector<std::string> expected =
          c.Boxes.empty() ? std::vector<std::string>{"Do you want to abort?", "\"" + f.Image + "\" Finished"}
                          : c.Boxes;
      QCOMPARE(boxes.Texts(), expected);
      QCOMPARE(w.Outcome().IsAborted(), c.Answer == idYes);
      QCOMPARE(boxes.Last().kind, c.Answer == idYes ? TMsgKind::Warning : TMsgKind::Information);
    }
  }

  void eachOutcomeHasItsWord() {
    struct Case {
      work::TWorkOutcome Outcome;
      int Result;
      std::vector<std::string> Boxes;
    };
    // An abort nobody asked for here (No to replacing the image) ends without a word.
    const Case cases[] = {
        {work::TWorkOutcome::Aborted(), 2, {}},
        {work::TWorkOutcome::Failed("\"/x\" does not exists!"), 2, {"\"/x\" does not exists!"}}};
    for (const Case& c : cases) {
      TScriptedMessageBox boxes;
      const int result = RunMultigameBuild("/tmp/x.iso", [&](work::IWorkDisplay&) { return c.Outcome; });
      QCOMPARE(result, c.Result);
      QCOMPARE(boxes.Texts(), c.Boxes);
    }
  }

  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..",
        [] {
          auto w = std::make_unique<TfMultigameProgress>();
          w->findChild<QLabel*>(QStringLiteral("lCreatingISO"))->setText(TxColon("Current ISO progress"));
          w->findChild<QLabel*>(QStringLiteral("lCreatingFile"))->setText(TxColon("Current File progress"));
          return w;
        },
        QStringLiteral("fMultigameProgress-deutsch"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfMultigameProgressTest)

#include "fMultigameProgress_test.moc"

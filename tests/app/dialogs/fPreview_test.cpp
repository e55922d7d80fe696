// The menu preview over stand-in theme pictures: the rows and their highlight, the arrows and the
// scrolling, clicks on names and descriptions, the pictures of the default theme and of a theme, the
// wait page, and a theme whose pictures are missing.
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"

#include "app/dialogs/GameLabel.h"
#include "app/dialogs/PGameHolder.h"
#include "app/dialogs/fPreview.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"

#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

void SavePicture(const std::string& path, QColor color, int w, int h, const QString& text = {}) {
  fs::create_directories(fs::path(path).parent_path());
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient ground(0, 0, 0, h);
  ground.setColorAt(0, color.darker(300));
  ground.setColorAt(1, color);
  p.fillRect(img.rect(), ground);
  p.fillRect(0, h - 8, w, 8, color);
  if (!text.isEmpty()) {
    p.setPen(Qt::white);
    p.drawText(img.rect().adjusted(0, 10, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
  }
  p.end();
  img.save(QString::fromStdString(path));
}

// The colour a stand-in picture has at its foot.
QColor Foot(const QLabel* label) {
  const QImage img = label->pixmap().toImage();
  return img.pixelColor(img.width() / 2, img.height() - 1);
}

// A program folder with the default theme's pictures in its media folder, the theme "Blue", and a
// project of games (one with a picture of its own).
struct TFixture {
  TTempDir Dir{"preview"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  uMultigame::TGameHolder Project;
  std::string Cover = Dir / "covers/first.png";
  TFixture() {
    const std::string media = Paths.MediaDir(), blue = Paths.ThemesDir() + "/Blue";
    SavePicture(media + "/Screen.PNG", Qt::darkGreen, 640, 480);
    SavePicture(media + "/wait.png", Qt::darkYellow, 640, 480);
    SavePicture(media + "/icon1.png", Qt::magenta, 100, 80);
    SavePicture(blue + "/SCREEN.png", QColor(40, 80, 220), 640, 480, QStringLiteral("stand-in screen"));
    SavePicture(blue + "/Wait.PNG", QColor(220, 120, 40), 640, 480, QStringLiteral("stand-in wait picture"));
    SavePicture(blue + "/icon1.png", Qt::gray, 100, 80, QStringLiteral("icon1"));
    SavePicture(Cover, Qt::red, 200, 150, QStringLiteral("cover"));
  }
  // The games enter the project's list as AddGame would leave them; the preview only reads it.
  void AddGames(int count) {
    Project.SetDiscSizeMB(8000);
    const char* names[] = {"Halo: Combat Evolved", "Jet Set Radio Future",    "Fable",
                           "Ninja Gaiden",         "Project Gotham Racing 2", "Morrowind"};
    for (int i = 0; i < count; ++i) {
      const std::string folder = Dir / ("games/" + std::to_string(i));
      fs::create_directories(folder);
      Project.AddGame(names[i], i == 1 ? "" : std::string("Game number ") + std::to_string(i + 1), folder,
                      i == 0 ? Cover : "");
    }
  }
};

struct TView {
  TfPreview& P;
  QLabel* Label(const char* name) const { return P.findChild<QLabel*>(QLatin1String(name)); }
  bool Up() const { return !Label("iUp")->isHidden(); }
  bool Down() const { return !Label("iDown")->isHidden(); }
  int Top(int row) const { return P.Rows().GetLabel(row).NameLabel->y(); }
};

}  // namespace

class TfPreviewTest : public QObject {
  Q_OBJECT
 private slots:
  void fiveGamesScrollFourRowsIntoView() {
    TFixture f;
    f.AddGames(5);
    f.Project.SetSkin("Blue");
    TfPreview preview(f.Paths);
    preview.setWindowTitle(QStringLiteral("MenuX"));
    preview.Fill(f.Project);
    TView v{preview};
    QCOMPARE(preview.Rows().Count(), 5);
    QCOMPARE(preview.Highlighted(), 0);
    QCOMPARE(v.Top(0), -3);
    QCOMPARE(preview.Rows().GetLabel(0).DescriptionLabel->y(), 13);
    QCOMPARE(v.Top(4), 157);
    QVERIFY(v.Down() && !v.Up());
    // The first game's own picture, the theme's screen behind the list.
    QCOMPARE(Foot(v.Label("iGameImage")), QColor(Qt::red));
    QCOMPARE(Foot(v.Label("iScreen")), QColor(40, 80, 220));
    SaveScreenshot(preview, QStringLiteral("dialog-menu-preview"));

    for (int i = 0; i < 4; ++i) preview.iDownClick();
    QCOMPARE(preview.Highlighted(), 4);
    QCOMPARE(v.Top(0), -43);
    QCOMPARE(v.Top(4), 117);
    QVERIFY(v.Up() && !v.Down());
    // A game without a picture shows the theme's.
    QCOMPARE(Foot(v.Label("iGameImage")), QColor(Qt::gray));
    preview.iDownClick();
    QCOMPARE(preview.Highlighted(), 4);
    SaveScreenshot(preview, QStringLiteral("dialog-menu-preview-scrolled"));

    // Up to the first row scrolls back; once there nothing moves.
    for (int i = 0; i < 5; ++i) preview.iUpClick();
    QCOMPARE(preview.Highlighted(), 0);
    QCOMPARE(v.Top(0), -3);
    QVERIFY(!v.Up() && v.Down());
    // A click on a description selects its game; the highlight stays across the wait page.
    preview.show();
    QTest::mouseClick(preview.Rows().GetLabel(2).DescriptionLabel, Qt::LeftButton);
    QCOMPARE(preview.Highlighted(), 2);
    auto* pages = preview.findChild<QStackedWidget*>(QStringLiteral("Notebook1"));
    auto* loading = preview.findChild<QRadioButton*>(QStringLiteral("rbLoading"));
    auto* main = preview.findChild<QRadioButton*>(QStringLiteral("rbMain"));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Screen"));
    loading->click();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Wait"));
    SaveScreenshot(preview, QStringLiteral("dialog-menu-preview-loading"));
    main->click();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Screen"));
    QCOMPARE(preview.Highlighted(), 2);
    QTest::mouseClick(v.Label("iDown"), Qt::LeftButton);
    QCOMPARE(preview.Highlighted(), 3);
  }

  void fourGamesNeedNoArrowsAndTheDefaultThemeIsTheMediaFolders() {
    TFixture f;
    f.AddGames(4);
    // "DEFAULT" in any case means the menu program's own pictures.
    f.Project.SetSkin("DEFAULT");
    TfPreview preview(f.Paths);
    preview.Fill(f.Project);
    TView v{preview};
    QVERIFY(!v.Up() && !v.Down());
    preview.Select(preview.Rows().GetLabel(1));
    QCOMPARE(Foot(v.Label("iGameImage")), QColor(Qt::magenta));
    QCOMPARE(Foot(v.Label("iScreen")), QColor(Qt::darkGreen));
    QCOMPARE(Foot(v.Label("iWait")), QColor(Qt::darkYellow));
    // Names from outside are plain text.
    QCOMPARE(preview.Rows().GetLabel(0).NameLabel->textFormat(), Qt::PlainText);
  }

  void aThemeWithoutItsPicturesOpensNoWindow() {
    TFixture f;
    f.AddGames(1);
    for (const char* theme : {"Nowhere", "../Blue"}) {
      f.Project.SetSkin(theme);
      std::string error;
      try {
        ShowMenuPreview(f.Project, f.Paths, QStringLiteral("MenuX"));
      } catch (const EZevroError& e) {
        error = e.what();
      }
      QVERIFY2(error.find(f.Paths.ThemesDir() + "/" + theme + "/screen.png") != std::string::npos,
               error.c_str());
    }
  }

  void captionsFitInEveryLanguage() {
    TTempDir dir("preview-languages");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [&] { return std::make_unique<TfPreview>(paths); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfPreviewTest)

#include "fPreview_test.moc"

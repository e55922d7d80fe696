// The program's dialog filters in Qt's form.
#include "support/QtTestMain.h"

#include "app/seams/FileDialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>

class TFileDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void filtersConvertToQtForm() {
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
    const Case cases[] = {
        {"All (*.png;*.jpg)|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"All|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"my game.xbe|my game.xbe", {"my?game.xbe"}},
        {"ISO Extraction job-file(*.ejf)|*.ejf", {"*.ejf"}},
    };
    for (const Case& c : cases) {
      QFileDialog dialog;
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      QStringList entries = ToQtFilter(QString::fromLatin1(c.filter)).split(QStringLiteral(";;"));
      dialog.setNameFilters(entries);
      dialog.selectNameFilter(entries.first());
      auto* model = dialog.findChild<QFileSystemModel*>();
      QVERIFY(model);
      QCOMPARE(model->nameFilters(), c.patterns);
    }
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png;*.jpg|PNG|*.png"), 2), QStringLiteral("*.png"));
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png"), 3), QString());
  }
};

ZT_QTEST(TFileDialogsTest)

#include "FileDialogs_test.moc"

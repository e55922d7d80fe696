// The program's dialog filters in Qt's form.
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/seams/FileDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>

// Turns filter strings, written as label and pattern fields split by bars, into Qt's name filters,
// and checks them both as text and through the patterns a real QFileDialog then lists files by.
// The save test goes on to work the dialog's own widgets from a callback while the save call is
// still blocked.
class TFileDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void filtersConvertToQtForm() {
    QCOMPARE(ToQtFilter(QStringLiteral("xbe files (*.xbe)|*.xbe")), QStringLiteral("xbe files (*.xbe)"));
    // A label without its patterns gets them appended in brackets, with semicolons turned into
    // blanks. A label that already ends in its pattern, as in the ejf case, is not given it twice.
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
    // Qt splits the patterns of one filter at blanks, so "my game.xbe" would become two patterns.
    // The wildcard in "my?game.xbe" keeps it as one that still matches the name.
    const Case cases[] = {
        {"All (*.png;*.jpg)|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"All|*.png;*.jpg", {"*.png", "*.jpg"}},
        {"my game.xbe|my game.xbe", {"my?game.xbe"}},
        {"ISO Extraction job-file(*.ejf)|*.ejf", {"*.ejf"}},
    };
    for (const Case& c : cases) {
      QFileDialog dialog;
      // The file system model looked up below exists only in Qt's own dialog, not in a native one.
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      QStringList entries = ToQtFilter(QString::fromLatin1(c.filter)).split(QStringLiteral(";;"));
      dialog.setNameFilters(entries);
      dialog.selectNameFilter(entries.first());
      auto* model = dialog.findChild<QFileSystemModel*>();
      QVERIFY(model);
      QCOMPARE(model->nameFilters(), c.patterns);
    }
    // The index counts label and pattern pairs from 1, so 2 picks the PNG pair. An index past the
    // last pair gives an empty string.
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png;*.jpg|PNG|*.png"), 2), QStringLiteral("*.png"));
    QCOMPARE(FilterPattern(QStringLiteral("All|*.png"), 3), QString());
  }

  // Qt's own save dialog runs the type hook when the user picks another type, and adds the default
  // extension to a name typed without one.
  void saveDialogRunsTheTypeHook() {
    TTempDir dir("save-hook");
    TSaveTypeHook hook;
    hook.DefaultExt = QStringLiteral(".png");
    QList<int> seen;
    // The hook edits its arguments in place: for index 2, "menu.png" is cut at its first dot to
    // "menu" and becomes "menu.bmp".
    hook.OnTypeChange = [&](int index, QString& typed, QString& ext) {
      seen << index;
      ext = index == 2 ? QStringLiteral(".bmp") : QStringLiteral(".png");
      typed = typed.section(QLatin1Char('.'), 0, 0) + ext;
    };
    QString typedAfterChange, suffixAfterChange;
    // Registered before the save call, because that call does not return until the dialog closes.
    WhenModal<QFileDialog>([&](QFileDialog& d) {
      auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(name && types);
      QCOMPARE(d.defaultSuffix(), QStringLiteral("png"));
      name->setText(QStringLiteral("menu.png"));
      // Setting the index from code does not emit the activated signals, which Qt keeps for a
      // user's choice, so both are sent by hand.
      types->setCurrentIndex(1);
      emit types->activated(1);
      emit types->textActivated(types->itemText(1));
      typedAfterChange = name->text();
      suffixAfterChange = d.defaultSuffix();
      name->setText(QStringLiteral("plain"));
      // accept() is protected in QFileDialog, so it is called by name through the meta object.
      QMetaObject::invokeMethod(&d, "accept");
    });
    int index = 1;
    const QString chosen =
        FileDialogs().SaveFileTyped(nullptr, QStringLiteral("PNG|*.png|Bitmap|*.bmp"), index,
                                    QString::fromStdString(dir.Path()), QString(), hook);
    // Row 1 of the combo box reaches the hook as index 2, and the two signals sent for one choice
    // run it just once.
    QCOMPARE(seen, (QList<int>{2}));
    QCOMPARE(typedAfterChange, QStringLiteral("menu.bmp"));
    QCOMPARE(suffixAfterChange, QStringLiteral("bmp"));
    QCOMPARE(hook.DefaultExt, QStringLiteral(".bmp"));
    // "plain" was typed after the type change, so it takes the extension the hook left, not the
    // ".png" the dialog started with.
    QCOMPARE(chosen, QString::fromStdString(dir / "plain.bmp"));
    QCOMPARE(index, 2);
  }
};

ZT_QTEST(TFileDialogsTest)

#include "FileDialogs_test.moc"

// Qt's own texts follow the interface language where Qt ships a translation of it.
#include "support/QtTestMain.h"

#include "app/seams/QtTexts.h"
#include "core/uLanguage.h"

#include <QCoreApplication>

namespace {

QString QtSize() {
  return QCoreApplication::translate("QFileSystemModel", "Size");
}

}  // namespace

class TQtTextsTest : public QObject {
  Q_OBJECT
 private slots:
  void everyLanguageQtHasIsUsedAndEachReplacesTheLast() {
    for (const std::string& name : OfferedLanguages()) {
      const bool english = name == "English" || name == "Svenska";
      QCOMPARE(QtLanguageCode(name).empty(), english);
      // Each language from the one before, so a translation left behind would show.
      QVERIFY(UseQtTextsFor("Deutsch"));
      QCOMPARE(UseQtTextsFor(name), !english);
      if (english)
        QCOMPARE(QtSize(), QStringLiteral("Size"));
      else if (name != "Deutsch")
        QVERIFY2(QtSize() != QStringLiteral("Größe") && QtSize() != QStringLiteral("Size"), name.c_str());
    }
    QCOMPARE(QtLanguageCode("deutsch"), std::string("de"));
    QVERIFY(!UseQtTextsFor("Klingon"));
    QCOMPARE(QtSize(), QStringLiteral("Size"));
  }
};

ZT_QTEST(TQtTextsTest)

#include "QtTexts_test.moc"

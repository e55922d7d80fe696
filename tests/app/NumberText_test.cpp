// Number texts: the same whatever the locale, halves to even where asked.
#include "support/QtTestMain.h"

#include "app/NumberText.h"

#include <QObject>
#include <clocale>
#include <cstdio>
#include <iterator>

class TNumberTextTest : public QObject {
  Q_OBJECT
 private slots:
  void numberTextsIgnoreTheLocale() {
    QCOMPARE(QString::fromStdString(FormatMb(3.5)), QStringLiteral("3.50 Mb"));
    QCOMPARE(QString::fromStdString(FormatThousands(1234567)), QStringLiteral("1,234,567"));
    QCOMPARE(QString::fromStdString(FormatThousands(999)), QStringLiteral("999"));
    QCOMPARE(QString::fromStdString(FormatThousands(0)), QStringLiteral("0"));

    // Undoes the locale switch by destructor, because QSKIP and a failing QCOMPARE return from the
    // middle of the test.
    struct TRestore {
      ~TRestore() { setlocale(LC_ALL, "C"); }
    } restore;
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
      QSKIP("the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    // snprintf follows the locale, so the comma proves that it is active; without this the checks
    // below could pass under the C locale and show nothing.
    QCOMPARE(QString::fromLatin1(probe), QStringLiteral("1,50"));  // the switch took
    struct Case {
      double value;
      const char* text;
    };
    // 2.675 has no exact binary form and is stored slightly lower, hence 2.67. 1048575.999 carries
    // into the whole part, and -0.001 must lose its minus sign once it rounds to zero.
    const Case cases[] = {{0, "0.00 MB"},     {1234.5, "1234.50 MB"},
                          {0.004, "0.00 MB"}, {1048575.999, "1048576.00 MB"},
                          {2.675, "2.67 MB"}, {-0.001, "0.00 MB"}};
    for (const Case& c : cases)
      QCOMPARE(QString::fromStdString(FormatMB(c.value)), QString::fromLatin1(c.text));
    QCOMPARE(QString::fromStdString(FormatThousands(1234567)), QStringLiteral("1,234,567"));
  }

  void roundingHalvesToEven() {
    // 99.5 and 100.5 both go to 100, the even neighbour; 2.4999 is no tie and simply rounds down.
    const double in[] = {0.5, 1.5, 2.5, 3.5, -2.5, 2.4999, 99.5, 100.5};
    const double out[] = {0, 2, 2, 4, -2, 2, 100, 100};
    for (size_t i = 0; i < std::size(in); ++i) QCOMPARE(RoundHalfEven(in[i]), out[i]);
  }
};

ZT_QTEST(TNumberTextTest)

#include "NumberText_test.moc"

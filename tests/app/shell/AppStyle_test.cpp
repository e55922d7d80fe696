// The look: the desktop's style and font, DejaVu Sans only where the desktop names none, and the
// fixed look of the offscreen tests.
#include "support/QtTestMain.h"

#include "app/shell/AppStyle.h"

class TAppStyleTest : public QObject {
  Q_OBJECT
 private slots:
  void theDesktopsLookIsKept() {
    struct Case {
      const char* platform;
      QFont desktop;
      const char* style;  // empty: the platform's own
      const char* family;
      double pointSize;  // -1: sized in pixels
    };
    const Case cases[] = {
        {"xcb", QFont(QStringLiteral("Cantarell"), 11), "", "Cantarell", 11},
        {"wayland", QFont(QStringLiteral("Noto Sans"), 10), "", "Noto Sans", 10},
        // No desktop theme: Qt only names the generic family; its size stays.
        {"xcb", QFont(QStringLiteral("Sans Serif"), 9), "", "DejaVu Sans", 9},
        {"offscreen", QFont(QStringLiteral("Cantarell"), 11), "Fusion", "DejaVu Sans", -1},
    };
    for (const Case& c : cases) {
      TAppLook look = ChooseAppLook(QString::fromLatin1(c.platform), c.desktop);
      QCOMPARE(look.Style, QString::fromLatin1(c.style));
      QCOMPARE(look.Font.family(), QString::fromLatin1(c.family));
      if (c.pointSize > 0)
        QCOMPARE(look.Font.pointSizeF(), c.pointSize);
      else
        QCOMPARE(look.Font.pixelSize(), 11);
    }
  }
};

ZT_QTEST(TAppStyleTest)

#include "AppStyle_test.moc"

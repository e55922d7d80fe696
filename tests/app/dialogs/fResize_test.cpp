// The width/height dialog: both values shown and written back, whatever the result, held in range.
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fResize.h"

#include <QPushButton>
#include <QSpinBox>

// Opens the dialog through ShowResizeDialog and types into it from a callback set up beforehand,
// since the call blocks until the dialog closes. The two variables passed in carry the start
// values and receive the edited ones, on Cancel too.
class TfResizeTest : public QObject {
  Q_OBJECT
 private slots:
  void valuesComeBackWhateverTheResult() {
    struct Case {
      const char* button;
      QString width, height;
      int result, newWidth, newHeight;
    };
    // Keys that would make an invalid number are refused one by one. "0" and "abc" leave 640
    // standing, "999999" stops at 9999, and "-5" loses its minus and gives 5.
    const Case cases[] = {
        {"btnOk", QStringLiteral("320"), QStringLiteral("240"), mrOk, 320, 240},
        {"btnCancel", QStringLiteral("17"), QStringLiteral("99"), mrCancel, 17, 99},
        // The fields take whole numbers from 1 to their maximum only.
        {"btnOk", QStringLiteral("0"), QStringLiteral("999999"), mrOk, 640, 9999},
        {"btnOk", QStringLiteral("abc"), QStringLiteral("-5"), mrOk, 640, 5},
    };
    for (const Case& c : cases) {
      int width = 640, height = 480;
      bool shot = false;
      WhenModal<TfResize>([&](TfResize& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Resize"));
        auto* eWitdh = d.findChild<QSpinBox*>(QStringLiteral("eWitdh"));
        auto* eHeigth = d.findChild<QSpinBox*>(QStringLiteral("eHeigth"));
        QCOMPARE(eWitdh->value(), 640);
        QCOMPARE(eHeigth->value(), 480);
        if (!shot) {
          d.grab().save(ScreenshotPath(QStringLiteral("dialog-resize")));
          shot = true;
        }
        for (auto [field, text] : {std::pair{eWitdh, c.width}, std::pair{eHeigth, c.height}}) {
          // With the old value selected, the first accepted key replaces it; otherwise the digits
          // would be added to 640.
          field->selectAll();
          QTest::keyClicks(field, text);
        }
        d.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
      });
      // The height comes before the width in this call; both are ints, so the compiler would not
      // notice a swap.
      QCOMPARE(ShowResizeDialog(height, width), c.result);
      QCOMPARE(width, c.newWidth);
      QCOMPARE(height, c.newHeight);
    }
  }

  void escapeCancels() {
    int width = 10, height = 20;
    WhenModal<TfResize>([](TfResize& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QCOMPARE(ShowResizeDialog(height, width), mrCancel);
    QCOMPARE(width, 10);
    QCOMPARE(height, 20);
  }
};

ZT_QTEST(TfResizeTest)

#include "fResize_test.moc"

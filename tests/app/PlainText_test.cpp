// Texts from outside are shown as themselves in every dialog and progress window: with a texts file
// whose every text is markup, and outside texts that look like markup, no label takes markup, no tip
// is read as markup, every list draws its cells as plain text and every title shows as it was set.
// (The main window and its tabs: tests/app/shell/fMain_test.)
#include "support/PlainTextCheck.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/SettingsGuard.h"
#include "support/TempDir.h"

#include "app/dialogs/fDonate.h"
#include "app/dialogs/fFTPExpSelect.h"
#include "app/dialogs/fFTPFolderSelect.h"
#include "app/dialogs/fFolderSelect.h"
#include "app/dialogs/fISOSelect.h"
#include "app/dialogs/fInfo.h"
#include "app/dialogs/fInstallTheme.h"
#include "app/dialogs/fMultigameSelect.h"
#include "app/dialogs/fOptions.h"
#include "app/dialogs/fPreview.h"
#include "app/dialogs/fResize.h"
#include "app/dialogs/fSelectMGTarget.h"
#include "app/dialogs/fThemedownload.h"
#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/progress/fExpProgress.h"
#include "app/progress/fFTPProgress.h"
#include "app/progress/fISOProgress.h"
#include "app/progress/fMultigameProgress.h"
#include "app/widgets/PlainTip.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/AppPaths.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds a factory instead of a finished window, so that each one is built after the test has set
// the configuration and the language. The name marks the window in the failure text.
struct TWindow {
  const char* Name;
  std::function<std::unique_ptr<QWidget>(const AppPaths&)> Make;
};

// Drops the paths so that windows built without arguments fit the same list as those that need
// them.
template <class W>
TWindow Plain(const char* name) {
  return {name, [](const AppPaths&) { return std::make_unique<W>(); }};
}

template <class W>
TWindow WithPaths(const char* name) {
  return {name, [](const AppPaths& paths) { return std::make_unique<W>(paths); }};
}

// A window is checked only when it is listed here, so a new dialog or progress window needs its
// own entry.
const std::vector<TWindow>& Windows() {
  static const std::vector<TWindow> windows{
      WithPaths<TfDonate>("fDonate"),
      Plain<TfFTPExpSelect>("fFTPExpSelect"),
      Plain<TfFTPFolderSelect>("fFTPFolderSelect"),
      WithPaths<TfFolderSelect>("fFolderSelect"),
      WithPaths<TfISOSelect>("fISOSelect"),
      WithPaths<TfInfo>("fInfo"),
      WithPaths<TfInstallTheme>("fInstallTheme"),
      Plain<TfMultigameSelect>("fMultigameSelect"),
      WithPaths<TfOptions>("fOptions"),
      WithPaths<TfPreview>("fPreview"),
      Plain<TfResize>("fResize"),
      Plain<TfSelectMGTarget>("fSelectMGTarget"),
      WithPaths<TfThemedownload>("fThemedownload"),
      Plain<TfXBoxFolderSelect>("fXBoxFolderSelect"),
      Plain<TfExpProgress>("fExpProgress"),
      Plain<TfFTPProgress>("fFTPProgress"),
      Plain<TfISOProgress>("fISOProgress"),
      Plain<TfMultigameProgress>("fMultigameProgress"),
  };
  return windows;
}

}  // namespace

class PlainTextTest : public QObject {
  Q_OBJECT
 private slots:
  void everyWindowShowsMarkupAsText() {
    TTempDir dir("plain-text");
    std::string section = "[Markup]\n";
    // Each text becomes its own key in italics, such as Cancel=<i>Cancel</i>, so a finding also
    // shows which text it came from.
    for (int i = 0; i < TLanguage::Count; ++i)
      section += std::string(TLanguage::Key(i)) + "=<i>" + std::string(TLanguage::Key(i)) + "</i>\n";
    dir.Write("Lang.zlf", section);
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    TSettingsGuard settings;
    Config = DefaultConfig(paths);
    // A setting from outside that looks like markup, shown in the donation window.
    Config.DonationPage = "<b>page</b>";
    // Reads the section written above, so the file must be in place first. The windows come later,
    // so they are built with the markup texts loaded.
    LoadLanguage(paths, "Markup");
    // Proves that the markup texts are in use; with plain English texts the windows would have
    // little to get wrong and the test could pass for nothing.
    QCOMPARE(QString::fromStdString(Lang.Text("Cancel")), QStringLiteral("<i>Cancel</i>"));
    TScriptedMessageBox boxes;
    // Findings are gathered over the whole list and checked once at the end, so one run names
    // every window at fault rather than stopping at the first.
    QStringList found;
    for (const TWindow& window : Windows()) {
      std::unique_ptr<QWidget> w = window.Make(paths);
      w->show();
      for (const QString& f : MarkupTakenAsMarkup(w.get())) found << QLatin1String(window.Name) + ": " + f;
    }
    // Lang outlives this test. It is set back before the check because a failing QVERIFY2 returns
    // at once and would leave the markup texts to later tests.
    Lang.SetEnglish();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }

  void aTipShowsItsTextAsItIs() {
    struct Case {
      QString text;
      bool escaped;
    };
    // The path and "x < y > z" hold no tag and must come back untouched, double blank included. "a
    // &lt; b" has no tag either, but read as markup its entity would turn into "<", so it has to
    // be escaped.
    const Case cases[] = {
        {QStringLiteral("/home/me/games/Halo  2.iso"), false},
        {QStringLiteral("<b>Halo</b>.iso"), true},
        {QStringLiteral("<i>Add</i>"), true},
        {QStringLiteral("a &lt; b"), true},
        {QStringLiteral("x < y > z"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
      const QString tip = PlainTip(c.text);
      // The first check asks that the reader sees the original text in every case; the second that
      // PlainTip changes the string only where it must, so that escaping everything would fail
      // too.
      QCOMPARE(ShownTip(tip), c.text);
      QCOMPARE(tip != c.text, c.escaped);
    }
  }
};

ZT_QTEST(PlainTextTest)

#include "PlainText_test.moc"

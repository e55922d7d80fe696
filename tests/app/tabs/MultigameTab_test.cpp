// The multigame tab, used for MenuX and MXM: rows mirror the project, the disc-size refusal, the
// used space, and the names each use gives its controls.
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/tabs/MultigameTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "multigame/uMultigame.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

using uMultigame::TGameHolder;

namespace {

// A tab over its own project, started as the window starts it.
struct TTabRig {
  TGameHolder Project;
  TPopupMenu Popup{QStringLiteral("PopupMenu2")};
  QAction SaveJob{nullptr};
  TMultigameTab Tab;
  explicit TTabRig(TMultigameTab::TKind kind) : Tab(kind, Project, Popup, &SaveJob) {
    Tab.WireModel();
    Tab.cbxMenuXDiscSizeChange();
    Tab.lvMenuXChange();
    Tab.cbxMenuXThemeChange();
  }
};

}  // namespace

class TMultigameTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheProjectAndTheDiscSizeIsGuarded() {
    TTempDir dir("games");
    TScriptedMessageBox boxes;
    TTabRig rig(TMultigameTab::MenuX);
    TMultigameTab& tab = rig.Tab;
    TGameHolder& project = rig.Project;
    QCOMPARE(project.DiscSizeMB, 4300);
    QCOMPARE(tab.pbUsed->maximum(), 4300);
    QVERIFY(!rig.SaveJob.isEnabled());

    // A 700 MB game, sparse on disk.
    std::string game = dir / "Halo";
    std::filesystem::create_directories(game);
    std::filesystem::resize_file(dir.Write("Halo/big.bin", ""), 700ull << 20);
    project.AddGame("Halo", "Combat", game, "");
    QCOMPARE(tab.lvGames->Count(), 1);
    QTreeWidgetItem* row = tab.lvGames->Row(0);
    QCOMPARE(row->text(0), QStringLiteral("Halo"));
    QCOMPARE(TListView::SubItem(row, 0), QStringLiteral("Combat"));
    QCOMPARE(TListView::SubItem(row, 1), QString::fromStdString(game));
    QCOMPARE(TListView::JobOf<uMultigame::TGame>(row), &project.GetGame(0));
    QVERIFY(row->isSelected());
    QVERIFY(tab.btnEdit->isEnabled());
    QVERIFY(tab.btnCreateISO->isEnabled());
    QVERIFY(tab.btnCreateFiles->isEnabled());
    QVERIFY(rig.SaveJob.isEnabled());
    QString used = tab.lUsedDiscSpaceShow->text();
    QCOMPARE(used, QString::number(project.UsedSizeMB + 3) + QStringLiteral(" MB"));

    // Too small a disc is refused and the former size comes back.
    tab.cbxDiscSize->setCurrentIndex(tab.cbxDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    tab.cbxMenuXDiscSizeChange();
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(QString::fromStdString(boxes.Last().text),
             QStringLiteral("650 mb CD-R(W) cannot be selected\rUsed ") + used);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(tab.cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(project.DiscSizeMB, 4300);
    // A size outside the table (from a job file) has no entry to go back to: the refusal ends.
    project.SetDiscSizeMB(4600);
    QCOMPARE(tab.pbUsed->maximum(), 4600);
    QCOMPARE(tab.cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    tab.cbxDiscSize->setCurrentIndex(tab.cbxDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    tab.cbxMenuXDiscSizeChange();
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QCOMPARE(project.DiscSizeMB, 4600);
    QCOMPARE(tab.cbxDiscSize->currentIndex(), -1);

    project.Remove(*project.FindByPath(game));
    QCOMPARE(tab.lvGames->Count(), 0);
    for (QPushButton* b : {tab.btnEdit, tab.btnRemove, tab.btnPreview, tab.btnCreateFiles, tab.btnCreateISO})
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!rig.SaveJob.isEnabled());
  }

  void theTwoUsesNameTheirControlsApart() {
    TScriptedMessageBox boxes;
    TTabRig menuX(TMultigameTab::MenuX), mxm(TMultigameTab::MXM);
    struct Case {
      TMultigameTab& tab;
      QStringList names;
    };
    const Case cases[] = {
        {menuX.Tab,
         {"tabMenuX", "lvMenuX", "gbMenuXDisc", "cbxMenuXDiscSize", "lMenuXUsedDiscSpaceShow", "pbMenuxUsed",
          "lMenuXSelectTheme", "cbxMenuXTheme", "btnMenuXAddFolder", "btnMenuXCreateISO", "ddMenuX"}},
        {mxm.Tab,
         {"tabMXM", "LvMXM", "gbMXMDisc", "cbxMXMDiscSize", "lMXMUsedDiscSpaceShow", "pbMXMUsed",
          "lMXMSelectSkin", "cbxMXMSkin", "btnMXMAddFolder", "btnMXMCreateISO", "ddMXM"}},
    };
    for (const Case& c : cases) {
      QCOMPARE(c.tab.objectName(), c.names.first());
      for (const QString& name : c.names.mid(1)) QVERIFY2(c.tab.findChild<QObject*>(name), qPrintable(name));
    }
    // MXM writes images only, with its one skin.
    QCOMPARE(mxm.Tab.cbxSkin->count(), 1);
    QCOMPARE(mxm.Project.Skin, std::string("Default"));
    mxm.Project.SetSkin("default");
    QCOMPARE(mxm.Tab.cbxSkin->currentText(), QStringLiteral("Default"));
    QVERIFY(!mxm.Tab.btnCreateFiles->isEnabled());
    QCOMPARE(mxm.Tab.lSelectSkin->text(), QStringLiteral("Select skin:"));
    QCOMPARE(menuX.Tab.lSelectSkin->text(), QStringLiteral("Select Theme:"));
  }
};

ZT_QTEST(TMultigameTabTest)

#include "MultigameTab_test.moc"

/*
 * Checks how a requested set of buttons is cut down to a box that can be shown, which answer
 * counts as the safe one, and which icon goes with each kind of message. A second test installs a
 * scripted box for one scope and asks it through the installed pointer, as a caller would.
 */
#include "platform/MessageBox.h"
#include "support/ScriptedMessageBox.h"

#include <gtest/gtest.h>

// OK with Cancel wins over Yes with No when all four are given; a lone button becomes a plain OK
// box.
TEST(MessageBox, ButtonSetsReduceToThreeBoxes) {
  struct Case {
    unsigned given, shown;
    int safe;
  } cases[] = {
      {mbYes | mbNo | mbOK | mbCancel, mbOK | mbCancel, idCancel},
      {mbOK | mbCancel, mbOK | mbCancel, idCancel},
      {mbCancel | mbYes | mbNo, mbYes | mbNo, idNo},
      {mbYes | mbNo, mbYes | mbNo, idNo},
      {mbYes, mbOK, idOK},
      {mbCancel, mbOK, idOK},
      {0, mbOK, idOK},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageBoxButtons(c.given), c.shown) << c.given;
    EXPECT_EQ(MessageBoxSafeAnswer(c.given), c.safe) << c.given;
  }
  EXPECT_EQ(MessageBoxIcon(TMsgKind::Warning), TMsgIcon::Exclamation);
  EXPECT_EQ(MessageBoxIcon(TMsgKind::Error), TMsgIcon::Stop);
  EXPECT_EQ(MessageBoxIcon(TMsgKind::Information), TMsgIcon::Information);
  EXPECT_EQ(MessageBoxIcon(TMsgKind::Confirmation), TMsgIcon::Question);
  EXPECT_EQ(MessageBoxIcon(TMsgKind::Custom), TMsgIcon::Question);
}

TEST(MessageBox, ScriptedBoxRecordsAnswersAndUninstalls) {
  ASSERT_EQ(InstalledMessageBoxUI(), nullptr);
  {
    TScriptedMessageBox box({idYes});
    EXPECT_EQ(InstalledMessageBoxUI(), &box);
    EXPECT_EQ(InstalledMessageBoxUI()->Show("Remove?", TMsgKind::Confirmation, mbYes | mbNo, "C"), idYes);
    // The script held one answer, so this second question gets idNo, the safe answer for Yes and
    // No.
    EXPECT_EQ(InstalledMessageBoxUI()->Show("Again?", TMsgKind::Confirmation, mbYes | mbNo, "C"), idNo);
    ASSERT_EQ(box.Boxes().size(), 2u);
    EXPECT_EQ(box.Boxes()[0].text, "Remove?");
    EXPECT_EQ(box.Last().buttons, mbYes | mbNo);
  }
  EXPECT_EQ(InstalledMessageBoxUI(), nullptr);
}

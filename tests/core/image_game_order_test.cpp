// A game image whose tables do not list their entries in name order (a hand-made image): its
// sub-folders are written in the order of its records, while every table of the new image is in
// name order. A local folder's sub-folders, by contrast, are written in name order.

#include <gtest/gtest.h>

#include "core/XDFSMakerUnit.h"
#include "support/ImageChecker.h"
#include "support/ImageFixture.h"

TEST(ImageGame, SubFoldersFollowTheRecordsTablesFollowNames) {
  const auto dir = ScratchDir();
  const std::string game = WriteTree({File("default.xbe", MakeXbe(u"Order")), Dir("zeta", {File("z", "zz")}),
                                      Dir("alpha", {File("a", "aa")})})
                               .Save(dir / "game.iso");
  for (const char* sub : {"menu", "local/zeta", "local/alpha"})
    std::filesystem::create_directories(dir / sub);
  WriteWholeFile(dir / "menu" / "default.xbe", MakeXbe(u"Menu"));
  WriteWholeFile(dir / "local" / "zeta" / "z", "zz");
  WriteWholeFile(dir / "local" / "alpha" / "a", "aa");

  XDFSMakerUnit::TXBOX_FILESYSTEM b;
  b.AddGame(game, "", "");
  b.AddGame((dir / "local").string(), "", "");
  b.SetSource((dir / "menu").string());
  ASSERT_TRUE(b.CreateImage((dir / "multi.iso").string(), (dir / "menu").string(), false).IsFinished());

  const TCheckedImage img = CheckImage((dir / "multi.iso").string());
  for (const auto& p : img.Problems) ADD_FAILURE() << p;
  EXPECT_EQ(img.Order.at("Order"), (std::vector<std::string>{"alpha", "default.xbe", "zeta"}));
  EXPECT_LT(img.Find("Order/zeta")->StartSector, img.Find("Order/alpha")->StartSector);
  EXPECT_EQ(img.Data(*img.Find("Order/alpha/a")), "aa");
  EXPECT_EQ(img.Data(*img.Find("Order/zeta/z")), "zz");
  EXPECT_LT(img.Find("local/alpha")->StartSector, img.Find("local/zeta")->StartSector);
}

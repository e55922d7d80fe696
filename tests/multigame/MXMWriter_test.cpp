// The MXM writer end to end, its entry files read back by a strict reader of their small XML.
#include <gtest/gtest.h>

#include <optional>

#include "DiscWriterFixture.h"
#include "multigame/uMultigame.h"

namespace {

// Text gathers the element's own character data only, line ends between its children included: for
// an entry, Config's Text is two CRLF pairs, while the title sits in the Title child.
struct TXmlElement {
  std::string Name;
  std::string Text;
  std::vector<TXmlElement> Children;
};

// Elements, character data and the five predefined entities; no attributes, declarations, comments or
// sections. Whatever else it meets is an error naming the position, so a writer that lets a raw "<" or
// "&" or a control character through fails here.
class TXmlReader {
 public:
  // Keeps a view and no copy, so the string passed in must outlive the reader.
  explicit TXmlReader(std::string_view s) : S(s) {}

  std::optional<TXmlElement> Document() {
    TXmlElement root;
    SkipSpace();
    if (!Element(root)) return std::nullopt;
    SkipSpace();
    if (P != S.size()) return Fail("text after the root element");
    return root;
  }
  std::string Error;

 private:
  // Keeps the first message only. Returning nullopt lets Document return the call directly, while
  // Element drops the value with a comma and returns false.
  std::nullopt_t Fail(const std::string& what) {
    if (Error.empty()) Error = what + " at " + std::to_string(P);
    return std::nullopt;
  }
  void SkipSpace() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\r' || S[P] == '\n' || S[P] == '\t')) ++P;
  }
  // Gives an empty string when no name starts at P, which no start or end tag accepts. The cast is
  // needed because isalnum is undefined for a negative char.
  std::string Name() {
    const size_t from = P;
    while (P < S.size() && (std::isalnum(static_cast<unsigned char>(S[P])) || S[P] == '_')) ++P;
    return std::string(S.substr(from, P - from));
  }
  // Expects P on the "<" and, on success, leaves it just past the matching end tag, so a child
  // read by the recursive call hands over at the parent's next character.
  bool Element(TXmlElement& e) {
    if (P >= S.size() || S[P] != '<') return Fail("'<' expected"), false;
    ++P;
    e.Name = Name();
    if (e.Name.empty() || P >= S.size() || S[P] != '>') return Fail("a plain start tag expected"), false;
    ++P;
    while (P < S.size()) {
      const char c = S[P];
      // Tested before the plain "<", or "</Item>" would be read as a child with an empty name. At
      // the end of the text substr just gives less, so a last lone "<" is no overrun.
      if (S.substr(P, 2) == "</") {
        P += 2;
        if (Name() != e.Name || P >= S.size() || S[P] != '>')
          return Fail("</" + e.Name + "> expected"), false;
        ++P;
        return true;
      }
      if (c == '<') {
        TXmlElement child;
        if (!Element(child)) return false;
        e.Children.push_back(std::move(child));
      } else if (c == '&') {
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, ch] : kEntities)
          if (S.substr(P, entity.size()) == entity) {
            // One entity gives one character and P jumps over all of it, so "&amp;lt;" decodes to
            // the text "&lt;" and a title escaped twice shows up as a mismatch.
            e.Text += ch;
            P += entity.size();
            known = true;
            break;
          }
        if (!known) return Fail("an unknown entity"), false;
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') {
        // The test above is made unsigned so that the bytes of accented letters pass; as negative
        // chars they would count as below 0x20.
        return Fail("a control character"), false;
      } else {
        e.Text += c;
        ++P;
      }
    }
    return Fail("<" + e.Name + "> is not closed"), false;
  }

  std::string_view S;
  size_t P = 0;
};

struct TEntry {
  std::string Title, Description;
};

// The entry's fields, read as the cp1252 text it is; fails the test unless it has exactly the
// Config/Item/Title,Description shape.
TEntry ReadEntry(const std::string& bytes) {
  const std::string text = Cp1252ToUtf8(bytes);
  TXmlReader reader(text);
  const std::optional<TXmlElement> root = reader.Document();
  EXPECT_TRUE(root) << reader.Error << "\n" << text;
  // ASSERT needs a function returning void, so the checks that the code below depends on are
  // EXPECTs followed by a return of an empty entry.
  if (!root) return {};
  EXPECT_EQ(root->Name, "Config");
  EXPECT_EQ(root->Children.size(), 1u);
  if (root->Children.size() != 1) return {};
  const TXmlElement& item = root->Children[0];
  EXPECT_EQ(item.Name, "Item");
  EXPECT_EQ(item.Children.size(), 2u);
  if (item.Children.size() != 2) return {};
  EXPECT_EQ(item.Children[0].Name, "Title");
  EXPECT_EQ(item.Children[1].Name, "Description");
  return {item.Children[0].Text, item.Children[1].Text};
}

struct MXMWriter : TDiscWriterFixture {};

}  // namespace

TEST_F(MXMWriter, ImageHoldsTheMenuAndAnEntryInEveryGameFolder) {
  const std::string jpeg = SavePng((Dir / "pics/c/shot.jpg").string(), Qt::green, 64, 48, "JPEG");
  // The title needs escaping, and for the empty description the entry is expected to repeat the
  // title. The JPEG forces a conversion, as the disc's picture has to be a PNG.
  Project.EditGame("Beta & <Co>", "", Beta, jpeg, Project.GetGame(1));
  Project.SetSkin("Default");
  const work::TWorkOutcome outcome = Project.CreateMXMImage(Paths, Image(), Display, Options);
  ASSERT_TRUE(Finished(outcome));

  const TCheckedImage img = CheckImage(Image());
  for (const auto& p : img.Problems) ADD_FAILURE() << p;
  // Names sort without regard to case, with the cp1252 byte 0xDC after the letters. The literal is
  // split there because a hex escape takes in every hex digit that follows, here the "be" of
  // "ber".
  EXPECT_EQ(img.Order.at(""),
            (std::vector<std::string>{"Alpha", "default.xbe", "Gamma Three", "Music", "mxm.xml", "skin",
                                      "\xDC"
                                      "ber Beta"}));
  EXPECT_EQ(img.Find("Music")->Size, 0u);
  for (const auto& m : kStoredMXMMedia) {
    const std::string name = m.Canonical;
    // Not expected under its own name: this picture turns up as the MXM_SS.png of Gamma Three,
    // checked below.
    if (name == "ICON1.PNG") continue;
    ASSERT_NE(img.Find(name), nullptr) << name;
    EXPECT_EQ(img.Data(*img.Find(name)), "mxm:" + name);
  }

  TxISO iso;
  iso.Open(Image());
  ASSERT_TRUE(iso.Valid);
  const auto paths = ReaderPaths(iso);
  // A line end becomes one space per character: the project's "Third\r\nTITLE=Evil" is expected
  // with two spaces.
  const struct {
    std::string Folder;
    TEntry Entry;
  } games[] = {
      {"Alpha", {"Café Ünïcode ??", "First game"}},
      {"\xDC"
       "ber Beta",
       {"Beta & <Co>", "Beta & <Co>"}},
      {"Gamma Three", {"Gamma", "Third  TITLE=Evil"}},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(g.Folder);
    EXPECT_NE(FindOnDisc(paths, g.Folder + "/default.xbe"), nullptr);
    ASSERT_NE(paths.count(g.Folder + "/MXM_Entry.xml"), 0u);
    ASSERT_NE(paths.count(g.Folder + "/MXM_SS.png"), 0u);
    const TEntry e = ReadEntry(img.Data(*img.Find(g.Folder + "/MXM_Entry.xml")));
    EXPECT_EQ(e.Title, g.Entry.Title);
    EXPECT_EQ(e.Description, g.Entry.Description);
  }
  // The exact bytes pin the line ends and layout, which ReadEntry passes over because they fall
  // into the Text of Config and Item.
  EXPECT_EQ(img.Data(*img.Find("\xDC"
                               "ber Beta/MXM_Entry.xml")),
            "<Config>\r\n<Item>\r\n<Title>Beta &amp; &lt;Co&gt;</Title>\r\n"
            "<Description>Beta &amp; &lt;Co&gt;</Description>\r\n</Item>\r\n</Config>\r\n");
  EXPECT_EQ(img.Data(*img.Find("Alpha/MXM_SS.png")), ReadWholeFile(PicA));
  // The encoder decides the rest of the bytes, so just the eight-byte signature is compared;
  // Alpha's picture must arrive byte for byte.
  EXPECT_EQ(img.Data(*img.Find("\xDC"
                               "ber Beta/MXM_SS.png"))
                .substr(0, 8),
            "\x89PNG\r\n\x1A\n");  // the JPEG, made a PNG
  EXPECT_EQ(img.Data(*img.Find("Gamma Three/MXM_SS.png")), "mxm:ICON1.PNG");
  EXPECT_EQ(img.Data(*img.Find("Gamma Three/maps/deep/map.bin")), Pattern("map", 9000));
  EXPECT_TRUE(RunFolders().empty());
  EXPECT_EQ(LastStatus(Display), Image() + ": Finished");
}

TEST_F(MXMWriter, ANamedSkinGivesTheScreenAndWaitPictures) {
  Project.SetSkin("BLUE");
  ASSERT_TRUE(Finished(Project.CreateMXMImage(Paths, Image(), Display, Options)));
  const TCheckedImage img = CheckImage(Image());
  // The names on the disc are the menu's, in capitals; only the content comes from the theme,
  // whose files are spelt SCREEN.png and Wait.png.
  EXPECT_EQ(img.Data(*img.Find("skin/SCREEN.PNG")), "blue:SCREEN.png");
  EXPECT_EQ(img.Data(*img.Find("skin/WAIT.PNG")), "blue:Wait.png");
  EXPECT_EQ(img.Data(*img.Find("skin/MXM_Skin.xml")), "mxm:skin/MXM_Skin.xml");
}

// A game taken from an earlier MXM disc (a folder, or an image of one) still holds that disc's entry
// and picture: the new ones take their places, whatever the case of the old names.
TEST_F(MXMWriter, TheNewEntryTakesThePlaceOfAGamesOldOne) {
  // Differs from the new name in case alone, so an exact comparison of names would leave both
  // files in the folder.
  Put(Alpha + "/mxm_entry.xml", "<Config>old</Config>");
  Put(Alpha + "/MXM_SS.png", "old picture");
  const std::string src = (Dir / "oldsrc").string(), old = Games + "/old.iso";
  Put(src + "/default.xbe", MakeXbe(u"Old"));
  Put(src + "/MXM_ENTRY.XML", "<Config>older</Config>");
  TRecordingBuilder maker;
  ASSERT_TRUE(Finished(maker.Build(src, old)));
  Project.AddGame("Old", "Taken again", old, "");
  Project.SetSkin("Default");
  ASSERT_TRUE(Finished(Project.CreateMXMImage(Paths, Image(), Display, Options)));

  const TCheckedImage img = CheckImage(Image());
  for (const auto& p : img.Problems) ADD_FAILURE() << p;
  // Comparing the whole list catches a leftover: an old entry kept beside the new one would make a
  // fifth name.
  EXPECT_EQ(img.Order.at("Alpha"),
            (std::vector<std::string>{"data", "default.xbe", "MXM_Entry.xml", "MXM_SS.png"}));
  EXPECT_EQ(ReadEntry(img.Data(*img.Find("Alpha/MXM_Entry.xml"))).Description, "First game");
  EXPECT_EQ(img.Data(*img.Find("Alpha/MXM_SS.png")), ReadWholeFile(PicA));
  EXPECT_EQ(img.Order.at("Old"), (std::vector<std::string>{"default.xbe", "MXM_Entry.xml", "MXM_SS.png"}));
  EXPECT_EQ(ReadEntry(img.Data(*img.Find("Old/MXM_Entry.xml"))).Description, "Taken again");
}

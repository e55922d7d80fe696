// The image output's own rules: pieces in order whatever path they take, the kernel's copy where the
// files allow it, a source that ends early, writes over what was appended, and cutting back.

#include "core/ImageOutput.h"

#include <gtest/gtest.h>

#include "support/BuildHelpers.h"

TEST(ImageOutput, PiecesArriveInOrderByEveryPath) {
  TTempDir tmp;
  const std::string data = Pattern("data", 3 * TImageOutput::kBufferSize + 123);
  tmp.Write("source", data);
  for (bool kernel : {false, true}) {
    SCOPED_TRACE(kernel ? "kernel" : "buffer");
    TFileStream source = TFileStream::OpenRead(tmp / "source");
    TFileStream image = TFileStream::Create(tmp / "image");
    TImageOutput out(image, kernel);
    out.Append("head", 4);
    EXPECT_EQ(out.AppendFrom(source, 0, 200000, true), 200000u);
    out.AppendZeros(5);
    EXPECT_EQ(out.AppendFrom(source, 200000, 10, false), 10u);  // a small piece goes through the buffer
    // the source ends: what there was arrives, and the count says so
    EXPECT_EQ(out.AppendFrom(source, 200010, data.size(), true), data.size() - 200010);
    EXPECT_EQ(out.Size(), 4 + 200000 + 5 + data.size() - 200000);
    EXPECT_EQ(out.KernelCopied() > 0, kernel);
    out.WriteAt(0, std::vector<uint8_t>{'H', 'E', 'A', 'D'});  // on disk by now
    out.Flush();
    const std::string want = "HEAD" + data.substr(0, 200000) + std::string(5, '\0') + data.substr(200000);
    EXPECT_TRUE(ReadWholeFile(tmp / "image") == want);

    out.CutTo(want.size() - 7);  // in the buffer
    out.Append("x", 1);
    out.CutTo(100);  // on disk
    out.Append("end", 3);
    out.Flush();
    EXPECT_TRUE(ReadWholeFile(tmp / "image") == want.substr(0, 100) + "end");
  }
}

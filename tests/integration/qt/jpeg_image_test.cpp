// The skin's JPEG pictures decode straight into the window's 32-bit pixels:
// the colours where they belong and the fourth byte 0xFF, as Qt requires of
// an RGB32 image.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>

#include "forms/qt/jpeg_image.h"

namespace {

TEST(JpegImage, DecodesIntoOpaque32BitPixelsWithTheColoursInPlace) {
  const QColor quarters[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
  QImage drawn(64, 32, QImage::Format_RGB888);
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) drawn.setPixelColor(x, y, quarters[x / 16]);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(drawn.save(&buffer, "JPG", 100));

  const QImage decoded = forms::qt::decodeJpeg(bytes);
  ASSERT_EQ(decoded.size(), drawn.size());
  EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
  for (int quarter = 0; quarter < 4; ++quarter) {
    SCOPED_TRACE(quarter);
    const int x = quarter * 16 + 8, y = 16;
    const QColor want = quarters[quarter], got = decoded.pixelColor(x, y);
    EXPECT_NEAR(got.red(), want.red(), 12);
    EXPECT_NEAR(got.green(), want.green(), 12);
    EXPECT_NEAR(got.blue(), want.blue(), 12);
    const auto* row = reinterpret_cast<const uint32_t*>(decoded.constScanLine(y));
    EXPECT_EQ(row[x] >> 24, 0xFFu);
  }
}

TEST(JpegImage, BytesThatAreNoJpegGiveNoPicture) {
  EXPECT_TRUE(forms::qt::decodeJpeg(QByteArray("not a picture")).isNull());
  EXPECT_TRUE(forms::qt::decodeJpeg(QByteArray()).isNull());
}

}  // namespace

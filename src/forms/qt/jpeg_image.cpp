// libjpeg reports a fatal error through a callback that must not return; it
// jumps back here instead. Nothing with a destructor lives between the
// setjmp and the calls that may jump.
#include "forms/qt/jpeg_image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace forms::qt {
namespace {

// Decoded straight into the window's own pixel format (32 bits, the fourth
// byte 0xFF), so that a repaint copies the picture's pixels as they are
// rather than converting each one.
constexpr J_COLOR_SPACE kWindowPixels =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

[[noreturn]] void onFatalError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void onMessage(j_common_ptr) {}  // warnings about odd files are not shown

bool decodeInto(QImage& image, const QByteArray& bytes, jpeg_decompress_struct& info) {
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  info.out_color_space = kWindowPixels;
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB32);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

QImage decodeJpeg(const QByteArray& bytes) {
  QImage image;
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onFatalError;
  errors.base.output_message = onMessage;
  jpeg_create_decompress(&info);
  if (setjmp(errors.escape) != 0) {
    jpeg_destroy_decompress(&info);
    return QImage();
  }
  bool ok = decodeInto(image, bytes, info);
  jpeg_destroy_decompress(&info);
  return ok ? image : QImage();
}

}  // namespace forms::qt

// JPEG output through libjpeg: baseline, 8-bit YCbCr with every colour sample kept (no
// chroma subsampling), so thin coloured lines and small lettering stay sharp.
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "pictures.h"

namespace skingen {

// Failures are reported through error, which must be non-null because it is written without a
// check.
bool writeJpeg(const QImage& image, const QString& path, int quality, QString* error) {
  // RGB888 holds three bytes per pixel, matching input_components and JCS_RGB below, so each Qt
  // scanline can be handed to libjpeg as it is.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = rgb.width();
  cinfo.image_height = rgb.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // jpeg_set_defaults subsamples the chroma; setting every component to 1x1 afterwards keeps
  // colour at full resolution.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  // Optimised Huffman tables make the file smaller without changing any pixel.
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // A failing fclose can reveal buffered writes that never reached the file.
  const bool ok = std::fclose(file) == 0;
  if (!ok) *error = "cannot finish " + path;
  return ok;
}

}  // namespace skingen

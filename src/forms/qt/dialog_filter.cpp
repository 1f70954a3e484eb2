/*
 * Applies the program's filter text to a Qt file dialog.
 */
#include "forms/qt/dialog_filter.h"

#include "forms/file_filter.h"

namespace forms::qt {

void setDialogFilter(QFileDialog& dialog, const std::string& filter) {
  const std::string patterns = toDialogFilter(filter);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // The converted filter is read as UTF-8 bytes.
  dialog.setNameFilter(QString::fromUtf8(patterns.data(), static_cast<qsizetype>(patterns.size())));
}

}  // namespace forms::qt

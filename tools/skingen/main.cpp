// skingen: paints Orvane's skin pictures and icons.
//
//   skingen RESOURCES_DIR [--overlay DIR]
//
// writes RESOURCES_DIR/skin/{header,panel,knob,instruction}.jpg and
// RESOURCES_DIR/icons/{icon00..icon13,app}.png, each also drawn at twice the size beside
// it as NAME@2x.jpg or NAME@2x.png (the name Qt looks for on a 2x screen). Nothing is
// written when a word or mark would leave the hot zone it stands for, at either scale.
// --overlay also writes enlarged views of the 1x pictures with the zones outlined, for
// checking the artwork by eye.
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

#include "desktop_icons.h"
#include "pictures.h"

using namespace skingen;

namespace {

constexpr int kJpegQuality = 95;

int fail(const QString& message) {
  std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
  return 1;
}

bool fontsPresent() {
  for (const QFont& f : {sansBold(11), serifBoldItalic(17)}) {
    if (QFontInfo(f).family() != f.family()) return false;
  }
  return true;
}

struct Skin {
  int scale;
  QImage header, panel, knob, instruction;
  std::vector<QImage> icons;
  QImage appIcon;
};

Skin paintSkin(int scale, PlacementLog& log) {
  return {scale,
          paintHeader(scale, log),
          paintPanel(scale, log),
          paintKnob(scale),
          paintInstruction(scale, log),
          paintCommandIcons(scale),
          paintAppIcon(scale)};
}

// "header.jpg" at 1x, "header@2x.jpg" at 2x.
QString fileName(const QString& stem, int scale, const char* extension) {
  return scale == 1 ? stem + extension : QString("%1@%2x%3").arg(stem).arg(scale).arg(extension);
}

bool writeSkin(const Skin& pictures, const QString& skin, const QString& iconDir, QString* error) {
  const std::pair<QString, const QImage*> jpegs[] = {{"header", &pictures.header},
                                                     {"panel", &pictures.panel},
                                                     {"knob", &pictures.knob},
                                                     {"instruction", &pictures.instruction}};
  for (const auto& [stem, image] : jpegs) {
    const QString path = skin + "/" + fileName(stem, pictures.scale, ".jpg");
    if (!writeJpeg(*image, path, kJpegQuality, error)) return false;
  }
  const auto writePng = [&](const QImage& image, const QString& stem) {
    const QString path = iconDir + "/" + fileName(stem, pictures.scale, ".png");
    if (image.save(path, "PNG")) return true;
    *error = "cannot write " + path;
    return false;
  };
  for (size_t i = 0; i < pictures.icons.size(); ++i) {
    const QImage argb = pictures.icons[i].convertToFormat(QImage::Format_ARGB32);
    if (!writePng(argb, QString("icon%1").arg(i, 2, 10, QChar('0')))) return false;
  }
  return writePng(pictures.appIcon, "app");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString resources, overlay;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--overlay" && i + 1 < args.size()) {
      overlay = args[++i];
    } else if (resources.isEmpty() && !args[i].startsWith("-")) {
      resources = args[i];
    } else {
      return fail("usage: skingen RESOURCES_DIR [--overlay DIR]");
    }
  }
  if (resources.isEmpty()) return fail("usage: skingen RESOURCES_DIR [--overlay DIR]");
  if (!fontsPresent()) return fail("the Liberation fonts are missing (fonts-liberation)");

  PlacementLog log;
  std::vector<Skin> skins;
  for (int scale : {1, 2}) skins.push_back(paintSkin(scale, log));
  const Skin& one = skins.front();
  if (!overlay.isEmpty()) {
    writeOverlays(overlay, one.header, one.panel, one.knob, one.instruction, one.icons,
                  one.appIcon);
  }
  for (const std::string& e : log.errors()) std::fprintf(stderr, "skingen: %s\n", e.c_str());
  if (!log.errors().empty()) return fail("nothing written");

  const QString skin = resources + "/skin", iconDir = resources + "/icons";
  if (!QDir().mkpath(skin) || !QDir().mkpath(iconDir)) return fail("cannot make " + resources);
  QString error;
  for (const Skin& pictures : skins) {
    if (!writeSkin(pictures, skin, iconDir, &error)) return fail(error);
  }
  if (!writeDesktopIcons(resources, &error)) return fail(error);
  return 0;
}

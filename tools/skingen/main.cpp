// skingen: paints Orvane's skin pictures and icons.
//
//   skingen RESOURCES_DIR [--overlay DIR]
//
// writes RESOURCES_DIR/skin/{header,panel,knob,instruction}.jpg and
// RESOURCES_DIR/icons/{icon00..icon13,app}.png. Nothing is written when a word or mark
// would leave the hot zone it stands for. --overlay also writes enlarged views with the
// zones outlined, for checking the artwork by eye.
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>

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
  const QImage header = paintHeader(log);
  const QImage panel = paintPanel(log);
  const QImage knob = paintKnob();
  const QImage instruction = paintInstruction(log);
  const std::vector<QImage> icons = paintCommandIcons();
  const QImage appIcon = paintAppIcon();
  if (!overlay.isEmpty()) writeOverlays(overlay, header, panel, knob, instruction, icons, appIcon);
  for (const std::string& e : log.errors()) std::fprintf(stderr, "skingen: %s\n", e.c_str());
  if (!log.errors().empty()) return fail("nothing written");

  const QString skin = resources + "/skin", iconDir = resources + "/icons";
  if (!QDir().mkpath(skin) || !QDir().mkpath(iconDir)) return fail("cannot make " + resources);
  QString error;
  const std::pair<QString, const QImage*> jpegs[] = {{"header.jpg", &header},
                                                     {"panel.jpg", &panel},
                                                     {"knob.jpg", &knob},
                                                     {"instruction.jpg", &instruction}};
  for (const auto& [name, image] : jpegs) {
    if (!writeJpeg(*image, skin + "/" + name, kJpegQuality, &error)) return fail(error);
  }
  for (size_t i = 0; i < icons.size(); ++i) {
    const QString path = iconDir + QString("/icon%1.png").arg(i, 2, 10, QChar('0'));
    if (!icons[i].convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
      return fail("cannot write " + path);
    }
  }
  if (!appIcon.save(iconDir + "/app.png", "PNG")) return fail("cannot write app.png");
  if (!writeDesktopIcons(resources, &error)) return fail(error);
  return 0;
}
